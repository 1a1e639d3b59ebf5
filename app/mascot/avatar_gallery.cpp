/*
 * Builds a scrolling page of two seven-column grids, first the definition's expressions as still
 * figures, then the application's animations as live mascots. The constructor does all the work:
 * it settles on one player, wraps each figure with its name in a cell, and has place turn a
 * running position into a row and column. The same position picks the tint through tintFor.
 * Afterwards only the background is painted here; the figures are widgets of their own.
 */
#include "app/mascot/avatar_gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/mascot/avatar_store.h"
#include "app/mascot/still_mascot.h"

namespace quillaro::app {

namespace {

constexpr int kColumns = 7;
constexpr int kColumnWidth = 104;
constexpr int kSpacing = 8;
constexpr int kFigure = 96;
constexpr int kPadding = 16;
constexpr int kHeight = 640;

const QColor kBackground = QColor::fromRgbF(0.96f, 0.96f, 0.96f);

QGridLayout* grid() {
    auto* layout = new QGridLayout;
    layout->setHorizontalSpacing(kSpacing);
    layout->setVerticalSpacing(kSpacing);
    for (int column = 0; column < kColumns; ++column) layout->setColumnMinimumWidth(column, kColumnWidth);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

// A figure above its name.
QWidget* cell(QWidget* figure, const QString& name, bool oneLine) {
    // Made without a parent: the cell belongs to nobody until its grid joins the page's layout,
    // which hands it to the page's widget.
    auto* box = new QWidget;
    box->setFixedWidth(kColumnWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    figure->setFixedSize(kFigure, kFigure);
    column->addWidget(figure, 0, Qt::AlignHCenter);
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(!oneLine);
    QFont font = label->font();
    font.setPixelSize(9);
    label->setFont(font);
    // A name on one line is cut to the column's width with an ellipsis; the tooltip below still
    // gives it whole. The font has to be settled before this, because the cut is measured with it.
    label->setText(oneLine ? QFontMetrics(font).elidedText(name, Qt::ElideRight, kColumnWidth) : name);
    label->setToolTip(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 128));  // secondary text on a light page
    label->setPalette(palette);
    column->addWidget(label);
    return box;
}

void place(QGridLayout* layout, int position, QWidget* widget) {
    // Position 9, for example, lands in row 1, column 2.
    layout->addWidget(widget, position / kColumns, position % kColumns, Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace

std::optional<QColor> AvatarGallery::tintFor(int position) {
    static const QColor agents[] = {
        QColor::fromRgbF(0.95f, 0.55f, 0.18f),  // claude
        QColor::fromRgbF(0.27f, 0.46f, 0.96f),  // codex
        QColor::fromRgbF(0.52f, 0.36f, 0.95f),  // cursor
        QColor::fromRgbF(0.16f, 0.7f, 0.64f),   // antigravity
    };
    // Slot 0 stands for no tint, so the colours start at slot 1: position 7 gives slot 2 and
    // agents[1], the codex blue. Positions must not be negative, as the remainder would then index
    // before the array.
    const int slot = position % 5;
    if (slot == 0) return std::nullopt;
    return agents[slot - 1];
}

AvatarGallery::AvatarGallery(Mascot::Sources sources, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quillaro avatar"));
    // A light page whatever the desktop's scheme.
    QPalette light = palette();
    // QScrollArea::setWidget makes its widget fill itself with this Window colour. It has to equal
    // the one paintEvent uses, or the page would stand out from the window.
    light.setColor(QPalette::Window, kBackground);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    setPalette(light);
    // Filled into the copied sources, not just a local, because the live mascots below receive the
    // same sources and so share the player with the still faces.
    if (!sources.player) sources.player = &AvatarStore::player();
    const quillaro::AvatarPlayer& player = *sources.player;
    const MascotArt::Layout layout = MascotArt::layout(player.definition());

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(14);

    // Faces, still. A name without a face shows the player's fallback.
    auto* faces = grid();
    // The definition's own order decides both the place and the tint of a face.
    const auto& order = player.definition().expressionOrder;
    for (int i = 0; i < int(order.size()); ++i) {
        const auto tint = tintFor(i);
        const MascotBody paint = tint ? MascotBody::tinted(*tint) : MascotBody::ink();
        auto* figure = new StillMascot(layout, stillFrame(player.poseOf(order[size_t(i)]), paint, 0.17, 0.34));
        place(faces, i, cell(figure, QString::fromStdString(order[size_t(i)]), true));
    }
    // From here the stack owns the grid, and the cells become children of content.
    stack->addLayout(faces);

    auto* headline = new QLabel(QStringLiteral("Animations"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    stack->addWidget(headline);

    // Every animation the application plays, live.
    auto* animations = grid();
    int position = 0;
    for (const AvatarAnimation animation : allAvatarAnimations()) {
        auto* face = new Mascot(MascotMood::watching, animation, sources);
        face->setTint(tintFor(position));
        face->setSeed(0.3);
        face->setRate(30);
        // The position moves on only here, after the tint was chosen from it, so tint and place
        // belong to the same cell. Names may wrap in this grid, unlike those of the faces.
        place(animations, position++, cell(face, QString::fromLatin1(animationName(animation)), false));
    }
    stack->addLayout(animations);
    stack->addStretch();

    // Both grids do not fit the window's height: the page scrolls, without a
    // bar (whose strip would stand beside the page's ground) as the panel's
    // pages do, and the window is as wide as the seven columns and their padding.
    auto* scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Lets the page take the viewport's width instead of staying at its size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Seven columns, the six gaps between them and the padding on both sides: 728 + 48 + 32 = 808
    // pixels.
    const int columns = kColumns * kColumnWidth + (kColumns - 1) * kSpacing + 2 * kPadding;
    resize(columns, kHeight);
}

// The painter is a temporary that ends with the statement, so painting is finished before the
// event returns.
void AvatarGallery::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kBackground); }

}  // namespace quillaro::app
