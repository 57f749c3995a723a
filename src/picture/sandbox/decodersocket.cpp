/*
 * Carries one message per sendmsg or recvmsg call, with at most one descriptor as SCM_RIGHTS
 * control data; both calls retry when a signal interrupts them.
 */
#include "picture/sandbox/decodersocket.h"

#include "picture/sandbox/decoderprotocol.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

bool SendPacket(int socket, const QByteArray &packet, int descriptor)
{
    iovec io{const_cast<char *>(packet.constData()), size_t(packet.size())};
    // Aligned for cmsghdr and sized for exactly one int descriptor.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // Without a descriptor, msg_control stays null and no control data is sent.
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    }
    ssize_t sent;
    // MSG_NOSIGNAL makes a vanished peer fail the call instead of raising SIGPIPE.
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // A failed (-1) or short send returns false.
    return sent == packet.size();
}

int ReceivePacket(int socket, QByteArray *packet)
{
    packet->resize(decoderprotocol::kMaxPacket);
    iovec io{packet->data(), size_t(packet->size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC sets close-on-exec on a received descriptor as it arrives, so it cannot
    // leak into a process started afterwards.
    ssize_t received;
    do
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    // Both 0 (peer gone) and -1 (failure) leave the packet empty.
    packet->resize(received > 0 ? qsizetype(received) : 0);
    int descriptor = -1;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // Only the first descriptor is ours to keep; a second one sent by mistake is closed.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        // For two ints, cmsg_len is CMSG_LEN(0) + 8, so count is 8 / 4 = 2.
        for (size_t i = 0; i < count; ++i) {
            int attached;
            std::memcpy(&attached, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (descriptor < 0)
                descriptor = attached;
            else
                ::close(attached);
        }
    }
    return descriptor;
}
