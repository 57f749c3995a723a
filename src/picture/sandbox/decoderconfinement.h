#pragma once

// From here on the decoder process cannot open, create, remove or run files, nor open
// sockets: a picture that names another file (an SVG's image reference, a FIFO, the SVG
// itself) gets "no access" instead. Only what is already open stays usable. Does nothing
// where the system has no seccomp.
void ConfineDecoder();
