#pragma once

struct PictureLoadControl;

// How much of its process ServeDecodeRequest takes over. The decoder process confines
// itself and ends as soon as the window closes its end of the socket; a caller that serves
// a request inside a process it must keep (the fuzzer) leaves both out.
enum class DecoderScope { WholeProcess, RequestOnly };

// The decoder process's side: waits for one request on socket, decodes the picture it
// names with the program's own loader and sends the pixels back. progress, shared with
// the window, says how far the decode has come. Returns the process's exit code.
int ServeDecodeRequest(int socket, PictureLoadControl *progress,
                       DecoderScope scope = DecoderScope::WholeProcess);

// Loads every image reader and the fonts, so that nothing needs to be opened later; only
// the first call does anything.
void WarmUpDecoders();
