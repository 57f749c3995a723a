#pragma once

struct PictureLoadControl;

// The decoder process's side: waits for one request on socket, decodes the picture it
// names with the program's own loader and sends the pixels back. progress, shared with
// the window, says how far the decode has come. Returns the process's exit code.
int ServeDecodeRequest(int socket, PictureLoadControl *progress);

// Loads every image reader and the fonts once, so that nothing needs to be opened later.
void WarmUpDecoders();
