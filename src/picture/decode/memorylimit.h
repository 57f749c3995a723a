#pragma once

#include <QtGlobal>

// The most a picture may take while it is decoded: half the physical memory, and never
// more than the address space can hold. A picture whose header asks for more is refused
// before anything is allocated, so a lying header cannot take the machine down.
qint64 PictureMemoryCap(qint64 physicalBytes, qint64 addressableBytes);

// The cap for this machine, worked out once.
qint64 PictureMemoryLimit();

// The memory cap of this machine, for code that checks a size before it allocates.
inline const qint64 kPictureMemoryLimit = PictureMemoryLimit();
