#pragma once

#include <cstdint>

// What the window and a decoder process say to each other. Each message is one packet on
// a Unix socket pair; the request carries the open picture file, the reply the shared
// memory that holds the decoded picture, both as attached descriptors. A picture that
// fills from the top announces itself first, with the memory it is being decoded into,
// so that the window can show the rows the progress page counts as final.
namespace decoderprotocol {

// Where the decoder finds its end of the socket and the shared progress page.
constexpr int kSocketDescriptor = 3;
constexpr int kProgressDescriptor = 4;
constexpr int kProgressBytes = 4096;

// The decoder ends with this when it ran out of address space outside of a reply.
constexpr int kOutOfMemoryExit = 3;

// Set in the window's environment, it makes the next decoder fail on purpose: "crash",
// "hang" or "memory", or "slow", which pauses after every batch of rows of a picture that
// fills from the top. Only tests set it.
constexpr const char *kFaultVariable = "IMGPICKER_DECODER_FAULT";
enum class Fault : std::int32_t { None, Crash, Hang, Memory, Slow };

enum class Job : std::int32_t {
    Picture, // the whole picture, as "Grafik laden" shows it
    Preview, // fitted into a box, for the open dialog's pane
};

struct Request {
    Job job;
    std::int32_t isBitmap;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    Fault fault;
    std::int32_t nameBytes; // the file's name in UTF-8 follows
};

enum class Outcome : std::int32_t {
    Picture,     // the attached memory holds pixels, colour table and profile
    Error,       // the text is what the error box shows
    OutOfMemory, // the decoder hit its address space limit
    FirstRows,   // not yet the reply: the picture's memory while it fills from the top,
                 // sealed against shrinking; the reply follows
};

struct Reply {
    Outcome outcome;
    std::int32_t width;
    std::int32_t height;
    std::int32_t format; // QImage::Format
    std::int64_t bytesPerLine;
    std::int32_t colourCount;
    std::int32_t profileBytes;
    std::int32_t fullWidth; // the picture's own size, for a preview
    std::int32_t fullHeight;
    std::int32_t textBytes; // the error text in UTF-8 follows
};

// Room for a request or reply with its text; longer names and texts are cut.
constexpr int kMaxPacket = 16384;

} // namespace decoderprotocol
