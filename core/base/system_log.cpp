#include "core/base/system_log.h"

#include <syslog.h>

#include <mutex>
#include <string>

namespace quillaro {

void logToSystem(std::string_view message) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("quillaro", LOG_PID, LOG_USER); });
    std::string line = "Quillaro: ";
    line.append(message);
    syslog(LOG_NOTICE, "%s", line.c_str());
}

}  // namespace quillaro
