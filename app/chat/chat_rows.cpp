/*
 * Turns timeline entries into thread rows, and rows or steps into text. build walks the
 * newest-first timeline backwards and hands each entry to a Builder, which gathers tool steps in
 * an open group and closes that group before it adds another row. plainText works on the built
 * rows, so messages dropped there as repeats are missing from the transcript too. A Builder serves
 * one run: finish moves its rows out.
 */
#include "app/chat/chat_rows.h"

#include "app/attachments/attachments.h"

namespace quillaro::app::ChatRows {

namespace {

using Kind = TimelineEvent::Kind;

bool isQuestionNotice(const TimelineEvent& event) {
    return event.title.endsWith(QStringLiteral("asking you a question")) ||
           event.title.endsWith(QStringLiteral("asking for your permission")) ||
           event.title.endsWith(QStringLiteral("waiting for your OK"));
}

class Builder {
public:
    void add(const TimelineEvent& e) {
        switch (e.kind) {
            case Kind::message: return message(e);
            case Kind::tool:
            case Kind::shell:
            case Kind::edit: return step(e);
            case Kind::compaction:
                return note(e, QStringLiteral("arrow.down.right.and.arrow.up.left"), NoteTone::neutral);
            case Kind::permission: return permission(e);
            case Kind::reply: return reply(e);
            case Kind::error: return note(e, QStringLiteral("exclamationmark.triangle"), NoteTone::red);
        }
    }

    std::vector<ChatRow> finish() {
        close();
        return std::move(rows_);
    }

private:
    // Takes the id before the events are moved out. Entries arrive oldest first, so front is the
    // oldest step, and a group that grows later keeps the same id.
    void close() {
        if (group_.empty()) return;
        const UUID id = group_.front().id;
        rows_.push_back({id, ChatRow::Activity{std::move(group_)}});
        group_.clear();
    }

    void note(const TimelineEvent& e, QString symbol, NoteTone tone) {
        close();
        rows_.push_back({e.id, ChatRow::Note{std::move(symbol), e.text, tone, e.time}});
    }

    void message(const TimelineEvent& e) {
        // Returns before close, so this entry leaves no row and does not split the tool steps
        // around it into two groups.
        if (e.title == QStringLiteral("Waiting for your reply")) return;
        if (!e.detail || e.detail->isEmpty()) return note(e, QStringLiteral("checkmark.circle"), NoteTone::green);
        close();
        // Compared with the last agent row added, not the row just above, so a repeat is dropped
        // even with steps or notes between.
        if (lastAgentText_ && *e.detail == *lastAgentText_) return;
        rows_.push_back({e.id, ChatRow::Agent{*e.detail, e.time}});
        lastAgentText_ = *e.detail;
    }

    void step(const TimelineEvent& e) {
        // Tested before the plain notice branch below, which would otherwise turn the question
        // into a note.
        if (e.source == QStringLiteral("notice") && isQuestionNotice(e)) {
            close();
            AgentQuestion question = AgentQuestion::fromRecord(e.detail.value_or(QString()).toStdString());
            // A record without question text falls back to the entry's title.
            if (question.text.empty()) question = {e.title.toStdString(), {}};
            rows_.push_back({e.id, ChatRow::Question{e.title, std::move(question), e.time}});
        } else if (e.source == QStringLiteral("session")) {
            note(e, QStringLiteral("circle.dotted"), NoteTone::neutral);
        } else if (e.source == QStringLiteral("notice")) {
            note(e, QStringLiteral("info.circle"), NoteTone::neutral);
        } else {
            group_.push_back(e);
        }
    }

    void permission(const TimelineEvent& e) {
        const QString lower = e.text.toLower();
        if (lower.startsWith(QStringLiteral("you allowed")))
            note(e, QStringLiteral("checkmark.shield"), NoteTone::green);
        else if (lower.startsWith(QStringLiteral("you denied")))
            note(e, QStringLiteral("xmark.shield"), NoteTone::red);
        else
            note(e, QStringLiteral("hand.raised"), NoteTone::amber);
    }

    void reply(const TimelineEvent& e) {
        close();
        QString text = e.detail.value_or(e.text).trimmed();
        // The prefix is five characters and is taken off after trimming, so leading blanks do not
        // hide it.
        if (text.startsWith(QStringLiteral("You: "))) text.remove(0, 5);
        if (text.isEmpty()) return;
        if (!rows_.empty()) {
            // Only the row directly above counts here: close has already run, so tool steps
            // between two equal replies keep both.
            const auto* last = rows_.back().as<ChatRow::User>();
            if (last && last->text == text) return;
        }
        rows_.push_back({e.id, ChatRow::User{std::move(text), e.time}});
    }

    std::vector<ChatRow> rows_;
    std::vector<TimelineEvent> group_;
    std::optional<QString> lastAgentText_;
};

QString counted(qsizetype n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

}  // namespace

std::vector<ChatRow> build(const std::vector<TimelineEvent>& timeline) {
    Builder builder;
    for (auto it = timeline.rbegin(); it != timeline.rend(); ++it) builder.add(*it);
    return builder.finish();
}

QString plainText(const Session& session) {
    QStringList paragraphs;
    for (const ChatRow& row : build(session.timeline)) {
        if (const auto* agent = row.as<ChatRow::Agent>()) {
            paragraphs << displayName(session.agent) + QStringLiteral(": ") + agent->text;
        } else if (const auto* user = row.as<ChatRow::User>()) {
            const Attachments::Parts parts = Attachments::split(user->text);
            // With text present the files go unmentioned; the count stands in only when the
            // message has no text of its own.
            if (!parts.text.isEmpty())
                paragraphs << QStringLiteral("You: ") + parts.text;
            else
                paragraphs << QStringLiteral("You: (%1)").arg(counted(parts.files.size(), QStringLiteral("file"),
                                                                     QStringLiteral("files")));
        }
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString summary(const std::vector<TimelineEvent>& events) {
    qsizetype commands = 0, edits = 0;
    for (const TimelineEvent& e : events) {
        commands += e.kind == Kind::shell;
        edits += e.kind == Kind::edit;
    }
    // Whatever is neither shell nor edit. Four events with one edit and no command leave 3, giving
    // "Edited 1 file · 3 other steps"; the first part present takes the capital.
    const qsizetype others = qsizetype(events.size()) - commands - edits;
    QStringList parts;
    if (commands > 0) parts << QStringLiteral("Ran ") + counted(commands, QStringLiteral("command"), QStringLiteral("commands"));
    if (edits > 0)
        parts << (parts.isEmpty() ? QStringLiteral("Edited ") : QStringLiteral("edited ")) +
                     counted(edits, QStringLiteral("file"), QStringLiteral("files"));
    if (others > 0)
        parts << (parts.isEmpty() ? counted(others, QStringLiteral("step"), QStringLiteral("steps"))
                                  : counted(others, QStringLiteral("other step"), QStringLiteral("other steps")));
    return parts.join(QStringLiteral(" · "));
}

}  // namespace quillaro::app::ChatRows
