// Commands as coding agents ask to run them, from 20 to 150 characters: none
// is risky, and each is short enough to be read whole in the popup.
#pragma once

#include <array>
#include <string_view>

namespace quillaro::testing {

inline constexpr std::array<std::string_view, 22> kAgentCommands{
    "ls -la src/components",
    "git status --short --branch",
    "npm install express-rate-limit",
    "python3 -m pytest tests/unit -q",
    "cargo test --workspace --all-features",
    "docker compose up -d --build api worker",
    "git log --oneline --graph --decorate -n 20",
    "npx prisma migrate dev --name add_user_roles",
    "grep -rn \"TODO\" src/ --include=*.ts | head -50",
    "go test ./... -run TestCheckoutFlow -count=1 -v",
    "npm run build && npm run test -- --coverage --reporter=verbose",
    "kubectl -n staging rollout status deployment/api --timeout=120s",
    "pnpm --filter @acme/web exec vitest run src/components/Button.test.tsx",
    "find . -name '*.py' -not -path './.venv/*' | xargs wc -l | sort -n | tail -20",
    "ruff check src tests --fix && black src tests && mypy src --strict --ignore-missing-imports",
    "curl -s http://localhost:8080/api/v1/health | jq '.status, .uptime, .checks[] | select(.ok == false)'",
    "rsync -av --exclude node_modules --exclude .git ./ deploy@staging.example.com:/srv/app/releases/2026-12-14/",
    "git add src/auth/session.ts src/auth/session.test.ts && git commit -m \"Refresh the session token before it expires\"",
    "psql -h localhost -U app -d app_dev -c \"SELECT id, email, created_at FROM users ORDER BY created_at DESC LIMIT 20;\"",
    "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON && cmake --build build -j8 && ctest --test-dir build",
    "python3 scripts/migrate_fixtures.py --source tests/fixtures/legacy --target tests/fixtures/v2 --dry-run --verbose --only users,orders",
    "docker run --rm -v /home/ada/shop:/work -w /work -e CI=1 node:20-bookworm bash -lc 'npm ci && npm run lint && npm run test -- --runInBand --silent -w2 --ci'",
};

}  // namespace quillaro::testing
