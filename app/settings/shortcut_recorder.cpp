/*
 * Turns key presses anywhere in the application into a new global shortcut. toggle() installs the
 * object as an application-wide event filter; eventFilter() passes key presses to handleKey(),
 * which ends the recording, refuses the combination and keeps listening, or stores the new
 * shortcut. State is changed first and notify() called last, so a listener that reads view() from
 * `changed` gets the settled result.
 */
#include "app/settings/shortcut_recorder.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "app/platform/key_map.h"
#include "app/platform/user_defaults.h"
#include "app/shell/hotkeys.h"

ShortcutRecorder::ShortcutRecorder(Hotkeys& hotkeys, UserDefaults& defaults, Shortcut current, QObject* parent)
    : QObject(parent), hotkeys_(hotkeys), defaults_(defaults), shortcut_(std::move(current)) {}

// Uses setRecording() rather than toggle(), so the filter goes without `changed` being called
// during destruction.
ShortcutRecorder::~ShortcutRecorder() { setRecording(false); }

void ShortcutRecorder::toggle() {
    if (recording_) {
        setRecording(false);
    } else {
        error_.reset();
        notice_.reset();
        setRecording(true);
    }
    notify();
}

void ShortcutRecorder::setRecording(bool recording) {
    if (recording == recording_) return;
    recording_ = recording;
    // Null once the application object is gone; then only the flag changes.
    if (auto* app = QCoreApplication::instance()) {
        if (recording)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
}

void ShortcutRecorder::notify() {
    if (changed) changed();
}

bool ShortcutRecorder::eventFilter(QObject*, QEvent* event) {
    if (!recording_) return false;
    // The override is asked first: taking it keeps a window's own Escape or shortcuts from firing.
    if (event->type() == QEvent::ShortcutOverride) {
        // An accepted override makes Qt deliver the same key as a KeyPress, which comes through
        // this filter next.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return handleKey(key->key(), key->modifiers(), key->text());
}

bool ShortcutRecorder::handleKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!recording_) return false;
    const uint32_t mods = KeyMap::modifiersOfQt(modifiers);
    if (qtKey == Qt::Key_Escape && mods == 0) {
        setRecording(false);
        notify();
        return true;
    }
    const auto keyCode = KeyMap::keyCodeOfQtKey(qtKey);
    // What the key types without modifiers: Ctrl turns a letter's text into a control character.
    const QString plain = qtKey >= 0x20 && qtKey < 0x7f ? QString(QChar(qtKey)).toLower() : text;
    // Ctrl+K arrives as Key_K (0x4b), within the printable range, so `plain` is "k"; F5 lies
    // outside it and keeps the event's own text.
    const auto candidate = keyCode ? Shortcut::from(*keyCode, mods, plain.toStdString()) : std::nullopt;
    if (!candidate) return true;  // a modifier alone, or a key a shortcut can't use: keep listening
    if (*candidate == shortcut_) {
        setRecording(false);
        notify();
        return true;
    }
    // The grab comes before anything is stored, so a refused combination leaves `shortcut_` and
    // the stored value as they were.
    if (hotkeys_.registerMain(*candidate) != GlobalKeys::Grab::grabbed) {
        error_ = "Already in use. Try another shortcut.";
        notify();
        return true;
    }
    shortcut_ = *candidate;
    defaults_.set("shortcut", shortcut_.toJSON());
    error_.reset();
    const auto caution = shortcut_.caution();
    notice_ = caution ? std::optional(QString::fromStdString(*caution)) : std::nullopt;
    setRecording(false);
    notify();
    return true;
}

quillaro::app::ShortcutView ShortcutRecorder::view() const {
    QStringList keycaps;
    for (const auto& cap : shortcut_.keycaps()) keycaps << QString::fromStdString(cap);
    return {keycaps, recording_, error_, notice_};
}
