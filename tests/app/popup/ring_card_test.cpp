#include "app/popup/ring_card.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/look/fonts.h"
#include "app/look/picture.h"
#include "app/popup/dial_entry.h"
#include "app/popup/ring_layout.h"
#include "app_support/golden.h"
#include "popup_chats.h"

namespace quillaro::app {
namespace {

using namespace popup_test;

// "Waiting for reply" hangs its g, p and y below the baseline: the selected
// card shows them whole, down to the font's own descent.
TEST(RingCard, TheSelectedCaptionKeepsItsDescenders) {
    const DialEntry entry = DialEntry::chat(chat(Agent::claude, SessionStatus::waitingReply));
    const QFontMetricsF caption(uiFont(9.5, QFont::Medium));
    const double top = RingCard::padding + QFontMetricsF(RingCard::titleFont(1)).height() + RingCard::lineGap;
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage picture = clearPicture(QSizeF(RingLayout::cardWidth, 60), ratio);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            RingCard::paint(painter, entry, QRectF(0, 0, RingLayout::cardWidth, 60), 1, SpotTheme{ColorScheme::dark});
        }
        // The rows past the old 10.8 line down to the descent's end.
        int ink = 0;
        const int from = int(std::ceil((top + 10.8) * ratio)), to = int((top + caption.ascent() + caption.descent()) * ratio);
        for (int y = from; y < to; ++y)
            for (int x = 0; x < picture.width(); ++x) ink += QColor(picture.pixel(x, y)).lightness() > 110;
        EXPECT_GT(ink, 0) << "rows " << from << " to " << to;
    }
}

// Chats titled in Hebrew and Arabic on the ring: a title too long for the
// card is cut at its end, on its left, with the "…" there; a short one reads
// from the right; in a title that starts in English the "…" stays beside the
// Hebrew it cuts.
TEST(RingCard, RightToLeftTitleGoldens) {
    const std::pair<const char*, QString> titles[] = {
        {"hebrew", QStringLiteral("תקן את מסך הכניסה ואת בדיקות ההרשמה")},
        {"arabic", QStringLiteral("أصلح شاشة الدخول واختبارات التسجيل")},
        {"short", QStringLiteral("שלום")},
        // Cut in its Hebrew: the "…" stays by the letters it cuts.
        {"mixed", QStringLiteral("Login: תקן את מסך הכניסה ואת בדיקות ההרשמה")},
    };
    const SpotTheme theme{ColorScheme::dark};
    for (const auto& [name, title] : titles)
        for (const double closeness : {0.0, 1.0}) {
            const DialEntry entry = DialEntry::chat(chat(Agent::claude, SessionStatus::needsPermission, title));
            for (const qreal ratio : {1.0, 2.0}) {
                QImage picture = clearPicture(QSizeF(RingLayout::cardWidth, 60), ratio);
                picture.fill(QColor(40, 40, 46));
                {
                    QPainter painter(&picture);
                    painter.setRenderHint(QPainter::Antialiasing);
                    RingCard::paint(painter, entry, QRectF(0, 0, RingLayout::cardWidth, 60), closeness, theme);
                }
                const QString golden = QStringLiteral("ring_card_%1_%2%3")
                                           .arg(name)
                                           .arg(closeness > 0 ? "near" : "far")
                                           .arg(ratio > 1 ? "@2x" : "");
                // Not a pixel of the title's line may move.
                EXPECT_TRUE(matchesGolden(picture, "popup", golden, {.probes = {QRectF(0, 0, RingLayout::cardWidth, 24)}}));
            }
        }
}

// A bare title away from the selection, turned with the ring, as it rests
// on a light desktop: its letters on a plate of the card's fill whose edge
// stays crisp, so that the grey letters read at 2× as at 1×.
TEST(RingCard, ABareTurnedTitleOnItsPlateGoldens) {
    const DialEntry entry = DialEntry::chat(chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the login page")));
    const SpotTheme theme{ColorScheme::light};
    for (const qreal ratio : {1.0, 2.0}) {
        QImage picture = clearPicture(QSizeF(RingLayout::cardWidth, 60), ratio);
        picture.fill(QColor(180, 194, 208));
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(0, 20);
            painter.rotate(0.28 * 28);
            painter.setOpacity(0.643);  // one step from the selection
            RingCard card;
            const QRectF box(0, 0, RingLayout::cardWidth, 30);
            card.paintHalo(painter, entry, box, 0, theme, false);
            RingCard::paintTexts(painter, entry, box, 0, theme);
        }
        // The plate's edge is faint: each of its pixels counts.
        EXPECT_TRUE(matchesGolden(picture, "popup", QStringLiteral("ring_card_bare_turned%1").arg(ratio > 1 ? "@2x" : ""),
                                  {.channel = 6, .probes = {QRectF(0, 0, RingLayout::cardWidth, 60)}}));
    }
}

}  // namespace
}  // namespace quillaro::app
