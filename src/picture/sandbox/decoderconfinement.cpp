#include "picture/sandbox/decoderconfinement.h"

#include "platform/sanitizer.h"

#include <cerrno>

#include <seccomp.h>

void ConfineDecoder()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return;
    // Refused with an error rather than killed, so a reader that tries simply fails.
    const int refused[] = {
        SCMP_SYS(open),
        SCMP_SYS(openat),
        SCMP_SYS(openat2),
        SCMP_SYS(creat),
        SCMP_SYS(open_by_handle_at),
        SCMP_SYS(execve),
        SCMP_SYS(execveat),
        SCMP_SYS(socket),
        SCMP_SYS(unlink),
        SCMP_SYS(unlinkat),
        SCMP_SYS(rename),
        SCMP_SYS(renameat),
        SCMP_SYS(renameat2),
        SCMP_SYS(mkdir),
        SCMP_SYS(mkdirat),
        SCMP_SYS(link),
        SCMP_SYS(linkat),
        SCMP_SYS(symlink),
        SCMP_SYS(symlinkat),
        SCMP_SYS(truncate),
        SCMP_SYS(mknod),
        SCMP_SYS(mknodat),
#ifndef IMGPICKER_ADDRESS_SANITIZER
        // The leak checker of a checked build stops the process's threads through ptrace.
        SCMP_SYS(ptrace),
#endif
    };
    // A filter otherwise also switches on the processor's guard against speculative store
    // bypass, which makes decoding far slower; this process holds no one else's secrets.
    seccomp_attr_set(filter, SCMP_FLTATR_CTL_SSB, 1);
    for (int call : refused)
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0);
    seccomp_load(filter);
    seccomp_release(filter);
}
