// Records a new global shortcut from the keys typed into the app's windows.
// While recording, every key press goes to it: Escape (or a second call of
// toggle) ends the recording with nothing changed; a combination that
// another program holds sets "Already in use. Try another shortcut." and the
// recording goes on; one that grabs becomes the shortcut, is stored under
// "shortcut" and ends the recording, with its caution as the notice.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/settings/settings_page.h"
#include "app/shell/shortcut.h"

class Hotkeys;
class UserDefaults;

class ShortcutRecorder : public QObject {
public:
    ShortcutRecorder(Hotkeys& hotkeys, UserDefaults& defaults, Shortcut current, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    // Starts recording, or ends it as Escape does.
    void toggle();
    // One key press while recording; true when it was taken.
    bool handleKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

    bool recording() const { return recording_; }
    const Shortcut& shortcut() const { return shortcut_; }
    quillaro::app::ShortcutView view() const;
    // After every change of what view() gives.
    std::function<void()> changed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRecording(bool recording);
    void notify();

    Hotkeys& hotkeys_;
    UserDefaults& defaults_;
    Shortcut shortcut_;
    bool recording_ = false;
    std::optional<QString> error_;
    std::optional<QString> notice_;
};
