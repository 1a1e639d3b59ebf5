// hung-mount FOLDER: mounts at FOLDER a file system whose files' reads never
// return, as an NFS or sshfs home does when its server goes away: any name
// looked up there is a regular file that opens, but whose read() waits for
// ever, until its process is killed (as a read of a hard NFS mount does; a
// read is given up only when the kernel asks, for a fatal signal). It speaks the kernel's FUSE protocol itself (no library), prints
// "mounted" once the mount is in place, and on SIGTERM, SIGINT or the end of
// its input leaves: the reads still waiting then fail, and the mount is
// detached. Exits 77 when this machine gives no FUSE mount (no /dev/fuse,
// or not allowed to mount), having said why on its standard error.
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kRoot = FUSE_ROOT_ID;
constexpr uint64_t kFile = 2;
constexpr int kUnavailable = 77;

fuse_attr attributes(uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = node == kRoot ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    attr.nlink = node == kRoot ? 2 : 1;
    attr.size = node == kRoot ? 0 : 4096;
    attr.blocks = attr.size / 512;
    attr.uid = ::getuid();
    attr.gid = ::getgid();
    attr.blksize = 4096;
    return attr;
}

// One answer: the header, then `body`.
void reply(int fuse, uint64_t unique, int error, const void* body = nullptr, size_t size = 0) {
    fuse_out_header header{};
    header.len = uint32_t(sizeof header + size);
    header.error = -error;
    header.unique = unique;
    std::vector<char> out(sizeof header + size);
    std::memcpy(out.data(), &header, sizeof header);
    if (size) std::memcpy(out.data() + sizeof header, body, size);
    (void)::write(fuse, out.data(), out.size());
}

template <class Body>
void reply(int fuse, uint64_t unique, const Body& body) {
    reply(fuse, unique, 0, &body, sizeof body);
}

// Answers every request but a read of a file, which it keeps unanswered.
void answer(int fuse, const fuse_in_header& in, const char* body) {
    switch (in.opcode) {
        case FUSE_INIT: {
            const auto* init = reinterpret_cast<const fuse_init_in*>(body);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init->max_readahead;
            out.max_write = 65536;
            out.time_gran = 1;
            reply(fuse, in.unique, out);
            return;
        }
        case FUSE_LOOKUP: {
            fuse_entry_out out{};
            out.nodeid = kFile;
            out.attr = attributes(kFile);
            out.entry_valid = out.attr_valid = 3600;
            reply(fuse, in.unique, out);
            return;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = attributes(in.nodeid);
            out.attr_valid = 3600;
            reply(fuse, in.unique, out);
            return;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            fuse_open_out out{};
            out.fh = 1;
            // Every read comes here rather than from pages kept.
            out.open_flags = in.opcode == FUSE_OPEN ? FOPEN_DIRECT_IO : 0;
            reply(fuse, in.unique, out);
            return;
        }
        case FUSE_READ:
            return;  // never answered: the reader waits until it is killed
        case FUSE_INTERRUPT: {
            // A killed reader's read ends; nothing else of it is answered.
            const auto* interrupt = reinterpret_cast<const fuse_interrupt_in*>(body);
            reply(fuse, interrupt->unique, EINTR);
            return;
        }
        case FUSE_STATFS: {
            fuse_statfs_out out{};
            out.st.bsize = out.st.frsize = 4096;
            out.st.namelen = 255;
            reply(fuse, in.unique, out);
            return;
        }
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_ACCESS:
        case FUSE_FSYNC:
            reply(fuse, in.unique, 0);
            return;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            return;  // no answer is expected
        default:
            reply(fuse, in.unique, ENOSYS);
            return;
    }
}

volatile sig_atomic_t leaving = 0;

void leave(int) { leaving = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hung-mount FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        std::fprintf(stderr, "hung-mount: no FUSE here: /dev/fuse: %s\n", std::strerror(errno));
        return kUnavailable;
    }
    const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=" +
                                std::to_string(::getuid()) + ",group_id=" + std::to_string(::getgid());
    if (::mount("hung", folder.c_str(), "fuse.hung", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::fprintf(stderr, "hung-mount: no FUSE mount allowed here: %s\n", std::strerror(errno));
        return kUnavailable;
    }
    struct sigaction action{};
    action.sa_handler = leave;
    for (int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
    std::printf("mounted\n");
    std::fflush(stdout);

    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    while (!leaving) {
        pollfd fds[2] = {{fuse, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;  // a signal: looked at above
        if (fds[1].revents) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents) break;  // the mount went
            continue;
        }
        const ssize_t n = ::read(fuse, buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == ENOENT)) continue;
        if (n < ssize_t(sizeof(fuse_in_header))) break;
        fuse_in_header in{};
        std::memcpy(&in, buffer.data(), sizeof in);
        if (in.opcode == FUSE_DESTROY) break;
        answer(fuse, in, buffer.data() + sizeof in);
    }
    // Closing the device ends the reads still waiting; then the mount goes.
    ::close(fuse);
    ::umount2(folder.c_str(), MNT_DETACH);
    return 0;
}
