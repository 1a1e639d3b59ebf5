#include "core/gating/folder_code.h"

#include <algorithm>
#include <array>

#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

bool isPython(std::string_view program) {
    return program == "python" || program == "python3" || (program.starts_with("python3.") && program.size() > 8);
}

// Whether a path given to the program may lead into the area: relative
// ones are the folder's.
bool givenInside(const std::string& path, const fs::path& folder, const WorkArea& area) {
    return area.mayLeadInside(fs::path(path).is_absolute() ? path : (folder / path).string());
}

// make reads the makefile given with -f, else the first of GNUmakefile,
// makefile and Makefile; -C starts it in another folder. Short options
// come in clusters ("-nC src", "-nfother.mk").
bool makeReadsAreaCode(const std::vector<std::string>& words, const fs::path& folder, const WorkArea& area) {
    bool given = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::optional<std::string> file;
        if (word.starts_with("--directory")) return true;
        if (word.starts_with("--file") || word.starts_with("--makefile")) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos) file = word.substr(equals + 1);
            else if (i + 1 < words.size()) file = words[++i];
            else return true;
        } else if (word.starts_with('-') && !word.starts_with("--")) {
            const size_t letter = word.find_first_of("Cf", 1);
            if (letter == std::string::npos) continue;
            if (word[letter] == 'C') return true;
            if (letter + 1 < word.size()) file = word.substr(letter + 1);
            else if (i + 1 < words.size()) file = words[++i];
            else return true;
        }
        if (!file) continue;
        if (file->empty() || givenInside(*file, folder, area)) return true;
        given = true;
    }
    if (given) return false;
    static constexpr std::array<std::string_view, 3> kMakefiles{"GNUmakefile", "makefile", "Makefile"};
    return std::any_of(kMakefiles.begin(), kMakefiles.end(), [&](std::string_view name) {
        std::error_code error;
        return fs::symlink_status(folder / name, error).type() != fs::file_type::not_found;
    });
}

// A file Python imports: source, bytecode without source ("pip/__main__.pyc"),
// an extension module ("x.cpython-312-x86_64-linux-gnu.so", "x.abi3.so").
bool isImportable(const std::string& name) {
    return name.ends_with(".py") || name.ends_with(".pyc") || name.ends_with(".so");
}

bool isIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

// How deep a namespace package's folders are looked into ("ns/sub/x.py"
// imports as "ns.sub.x"), and how many entries at most (past them, doubt).
constexpr int kMaxPackageDepth = 2;
constexpr int kMaxPackageEntries = 4096;

// Whether a folder holds what Python imports: a module of any import
// suffix, a package of any of them, or a namespace package (a folder named
// as a module with no "__init__", whose modules import all the same), to
// `depth` folders down. `entries` counts what is looked at.
bool holdsImportable(const fs::path& folder, int depth, int& entries) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return true;
    for (const fs::directory_entry& entry : listing) {
        if (++entries > kMaxPackageEntries) return true;
        const std::string name = entry.path().filename().string();
        if (isImportable(name)) return true;
        if (depth < kMaxPackageDepth && entry.is_directory(error) && isIdentifier(name) &&
            holdsImportable(entry.path(), depth + 1, entries))
            return true;
    }
    return false;
}

// "python3 -m" puts the folder first on the module path: a module there of
// a name the program imports (its own, or one of the standard library's)
// runs in its place. A module or package of any name is doubt.
bool folderHoldsPythonModule(const fs::path& folder) {
    int entries = 0;
    return holdsImportable(folder, 0, entries);
}

// Programs that run as code, or take options that load code from, files of
// the project: in the folder or a folder above it in the area (cargo's
// configuration, where "build.rustc" names a program; Package.swift;
// a Gemfile; Gradle's and Maven's build files and JVM options…). Some read
// none of them to print their version.
struct ProjectCode {
    std::string_view programs;  // base names, space-separated
    std::string_view files;     // space-separated, relative to each folder
    bool versionReadsNone;
};

constexpr std::array<ProjectCode, 8> kProjectCode{{
    {"cargo", ".cargo/config.toml .cargo/config", true},
    {"swift", "Package.swift", true},
    {"bundle", "Gemfile gems.rb .bundle/config", false},
    {"rake", "Rakefile rakefile Rakefile.rb rakefile.rb", false},
    {"gradle", "build.gradle build.gradle.kts settings.gradle settings.gradle.kts gradle.properties", false},
    {"mvn", "pom.xml .mvn", false},
    {"sbt", "build.sbt project", false},
    {"mix", "mix.exs", false},
}};

const ProjectCode* projectCodeOf(std::string_view program) {
    for (const ProjectCode& code : kProjectCode)
        if (!everyPiece(code.programs, " ", [&](std::string_view name) { return name != program; })) return &code;
    return nullptr;
}

bool onlyAsksVersion(const std::vector<std::string>& words) {
    return words.size() > 1 && std::all_of(words.begin() + 1, words.end(), [](const std::string& word) {
               return word == "--version" || word == "-V" || word == "-version";
           });
}

bool projectCodeInArea(const ProjectCode& code, const fs::path& folder, const WorkArea& area) {
    for (fs::path dir = folder; area.holds(dir); dir = dir.parent_path()) {
        const bool found = !everyPiece(code.files, " ", [&](std::string_view name) {
            std::error_code error;
            return fs::symlink_status(dir / name, error).type() == fs::file_type::not_found;
        });
        if (found) return true;
        if (dir == dir.root_path()) break;
    }
    return false;
}

// The project's code files as the note names them: "Gemfile or gems.rb".
std::string namesOf(std::string_view files) {
    std::string names;
    everyPiece(files, " ", [&](std::string_view name) {
        names += (names.empty() ? "" : " or ") + std::string(name);
        return true;
    });
    return names;
}

}  // namespace

bool folderCodeMayRun(const std::vector<std::string>& words, const fs::path& folder, const WorkArea& area) {
    if (words.empty()) return false;
    const std::string program(baseName(words.front()));
    if (program == "make" || program == "gmake") return makeReadsAreaCode(words, folder, area);
    // "-m" alone or ending a cluster of options ("-Bm").
    const bool module = std::any_of(words.begin() + 1, words.end(), [](const std::string& word) {
        return word.starts_with('-') && !word.starts_with("--") && word.find('m') != std::string::npos;
    });
    if (isPython(program) && module) return folderHoldsPythonModule(folder);
    const ProjectCode* code = projectCodeOf(program);
    if (!code || (code->versionReadsNone && onlyAsksVersion(words))) return false;
    return projectCodeInArea(*code, folder, area);
}

std::optional<std::string> folderCodeNote(std::string_view prefix) {
    std::vector<std::string> words;
    everyPiece(prefix, " ", [&](std::string_view word) {
        if (!word.empty()) words.emplace_back(word);
        return true;
    });
    if (words.empty()) return std::nullopt;
    const std::string program(baseName(words.front()));
    if (program == "make" || program == "gmake")
        return "make runs commands from the folder's makefile, even with -n. It is allowed at once only where the "
               "folder has no makefile.";
    if (isPython(program) && std::find(words.begin(), words.end(), "-m") != words.end())
        return program + " -m imports modules from the folder first. It is allowed at once only where the folder "
                         "holds no Python module.";
    const ProjectCode* code = projectCodeOf(program);
    if (!code || (code->versionReadsNone && onlyAsksVersion(words))) return std::nullopt;
    return program + " runs code that the project's " + namesOf(code->files) +
           " can hold. It is allowed at once only where the project has none.";
}

}  // namespace quillaro
