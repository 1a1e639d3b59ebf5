// CopyChip: copies one text as plain text to the clipboard and says
// "Copied" for 1.4 s; the thread keeps which message was copied last, so one
// chip at a time shows it.
#pragma once

#include <QAbstractButton>

#include <functional>

class CopyChip : public QAbstractButton {
public:
    static constexpr int copiedMs = 1400;

    // `onCopied` is told after each copy (the thread records the message).
    CopyChip(QString text, QWidget* parent = nullptr, QString title = QStringLiteral("Copy"));
    void setCopied(bool copied);
    void setCopyText(const QString& text) { copyText_ = text; }
    bool copied() const { return copied_; }
    QSize sizeHint() const override;
    std::function<void()> onCopied;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString copyText_;
    QString title_;
    bool copied_ = false;
};
