// ChatRow: one row of a chat's thread, built from the chat's timeline.
#pragma once

#include <QString>

#include <variant>
#include <vector>

#include "app/store/view_types.h"
#include "core/hook/question_describer.h"
#include "core/model/uuid.h"

namespace quillaro::app {

// How a note row is coloured.
enum class NoteTone { neutral, amber, green, red };

struct ChatRow {
    // A message the user sent; it may still hold an attached-files block.
    struct User {
        QString text;
        QString time;
        bool operator==(const User&) const = default;
    };
    struct Agent {
        QString text;
        QString time;
        bool operator==(const Agent&) const = default;
    };
    // Consecutive tool steps, oldest first.
    struct Activity {
        std::vector<TimelineEvent> events;
        bool operator==(const Activity&) const = default;
    };
    // A one-line event with a symbol of the icon set.
    struct Note {
        QString symbol;
        QString text;
        NoteTone tone = NoteTone::neutral;
        QString time;
        bool operator==(const Note&) const = default;
    };
    // An agent's question, with its answer options.
    struct Question {
        QString title;
        AgentQuestion question;
        QString time;
        bool operator==(const Question&) const = default;
    };

    UUID id;
    std::variant<User, Agent, Activity, Note, Question> content;

    template <typename T>
    const T* as() const { return std::get_if<T>(&content); }
    bool operator==(const ChatRow&) const = default;
};

}  // namespace quillaro::app
