// A sent text read back into its words and files: every file is one absolute
// path on its own line, and the words and files compose into a text that
// reads back into the same words and as many files.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "app/attachments/attachments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::app::Attachments;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Attachments::Parts parts = Attachments::split(text);
    for (const QString& file : parts.files)
        if (!file.startsWith(u'/') || file.contains(u'\n')) std::abort();
    if (parts.files.isEmpty()) return 0;
    const Attachments::Parts again = Attachments::split(Attachments::compose(parts.text, parts.files));
    if (again.text != parts.text || again.files.size() != parts.files.size()) std::abort();
    return 0;
}
