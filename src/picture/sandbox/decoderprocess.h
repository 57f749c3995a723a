#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

struct PictureLoadControl;
namespace decoderprotocol {
struct Reply;
}

// What one decoder process is asked to do.
struct DecoderJob {
    int descriptor = -1;   // the open file; stays the caller's
    QString name;          // names the file in messages
    QString kindName;      // "PNG", "SVG" …: the format messages call it
    bool isBitmap = false; // read as a bitmap whatever it holds
    QSize box;             // a preview fitted into this box; empty: the whole picture
    // Called on the waiting thread with a picture that is still filling from the top; the
    // control's finalRows says how many of its rows are done.
    std::function<void(QImage)> firstRows;
};

struct DecoderAnswer {
    QImage picture; // maps the decoder's shared memory; null when error is set
    QSize fullSize; // for a preview: the picture's own size
    QString error;  // the German text of the error box
};

// One decoder process (imgpicker-decoder), started ahead of need with the memory cap as
// its address space and a CPU-time limit, in a process group of its own. It decodes one
// picture and ends; destroying it kills it at once.
class DecoderProcess {
public:
    // Throws EImgError when the decoder cannot be started.
    static std::unique_ptr<DecoderProcess> Start();
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess &) = delete;
    DecoderProcess &operator=(const DecoderProcess &) = delete;

    pid_t pid() const { return pid_; }
    // False once the process has ended, e.g. a spare whose limits ran out.
    bool IsAlive() const;

    // Hands the job over and waits for the picture. A crash, a limit or a decoder that
    // stops using the processor for idleTimeoutMs ends in a German message naming the
    // file. Throws EPictureLoadCancelled, after killing the process, once control says so.
    DecoderAnswer Decode(const DecoderJob &job, PictureLoadControl *control, int idleTimeoutMs);

    // The executable, found beside the program's installed location or in the build tree.
    static QString Executable();

private:
    DecoderProcess() = default;
    void Kill();
    QString Failure(const DecoderJob &job, bool hung);
    DecoderAnswer Answer(const DecoderJob &job, const QByteArray &packet, int memory);
    QImage FirstRows(const decoderprotocol::Reply &reply, int memory) const;

    pid_t pid_ = -1;
    int socket_ = -1;
    PictureLoadControl *progress_ = nullptr;
    bool reaped_ = false;
    int status_ = 0;
};
