#pragma once

#include <functional>

// The few system calls a save makes, named so that a test can make each one fail in turn, or look
// at the files at that moment. Nothing is asked while no test has set a fault.
namespace rechenfest::files::testing {

enum class Call {
    openFolder,
    openFile,
    readLink,
    read,
    inspect,
    checkAccess,
    createTemporary,
    lock,
    changeOwner,
    changeMode,
    listAttributes,
    readAttribute,
    writeAttribute,
    removeAttribute,
    write,
    sync,
    close,
    rename,
    syncFolder,
};

const char* callName(Call call);

// Asked before each call, with the descriptor it works on (-1 where it works on none): 0 lets the
// call happen, any other number fails it with that error number instead.
using Fault = std::function<int(Call call, int fd)>;

void setFault(Fault fault);

} // namespace rechenfest::files::testing
