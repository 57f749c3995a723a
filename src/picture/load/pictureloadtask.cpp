/*
 * Runs each decode on its own std::thread while the UI thread waits in a nested event loop. A Job
 * shared by both carries the cancel flag and progress, and under its mutex the result, the error
 * text and the rows decoded so far. Wait polls the job to pass on first rows and move the bar, and
 * the worker quits the loop itself when it ends. Done threads are joined at the next load, the
 * rest cancelled and joined in the destructor; an early decode waits in a static slot until Load
 * takes it.
 */
#include "picture/load/pictureloadtask.h"

#include "picture/decode/loadcontrol.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <mutex>
#include <new>
#include <utility>

namespace {

// Often enough that the bar moves smoothly and a finished load shows at once.
constexpr int kPollMs = 10;
constexpr int kBarWidth = 260;

} // namespace

struct PictureLoadTask::Job {
    PictureLoadControl control;
    // Set under the mutex together with image and error; read without it as a quick test before
    // the lock is taken.
    std::atomic<bool> done{false};
    std::mutex mutex;
    QImage image;
    std::optional<QString> error;
    QEventLoop *waiting = nullptr; // woken when done; guarded by mutex
    QImage firstRows;              // guarded by mutex until the window takes it
};

// The decode started with the program, until a Load takes it over.
struct PictureLoadTask::Early {
    QString path;
    Worker worker;
    // Runs at static destruction: a decode nobody took is cancelled and joined, since destroying a
    // joinable std::thread ends the program.
    ~Early()
    {
        if (worker.job) {
            worker.job->control.cancelled = true;
            worker.thread.join();
        }
    }
};

PictureLoadTask::Early &PictureLoadTask::EarlyLoad()
{
    static Early early;
    return early;
}

void PictureLoadTask::StartEarly(const QString &path)
{
    Early &early = EarlyLoad();
    if (early.worker.job)
        return;
    early.path = path;
    early.worker = LaunchFile(path);
}

PictureLoadTask::PictureLoadTask(QWidget *progressHost, QObject *parent)
    : QObject(parent), host_(progressHost)
{}

PictureLoadTask::~PictureLoadTask()
{
    // All workers are told to stop before any is joined, so they wind down side by side.
    for (Worker &worker : workers_)
        worker.job->control.cancelled = true;
    for (Worker &worker : workers_)
        worker.thread.join();
}

void PictureLoadTask::Cancel()
{
    if (current_)
        current_->control.cancelled = true;
}

void PictureLoadTask::JoinFinished()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        // Only threads whose job is done are joined, so the join waits just for the thread's last
        // steps.
        if (it->job->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureLoadTask::ShowProgress(const Job &job, qint64 elapsedMs)
{
    if (elapsedMs < kProgressDelayMs || !host_)
        return;
    // The bar is made on first need as a child of the host and afterwards only updated.
    if (!bar_) {
        bar_ = new QProgressBar(host_);
        bar_->setObjectName(QStringLiteral("PictureProgress"));
        bar_->setFormat(QStringLiteral("Grafik wird geladen … %p %"));
        bar_->setAlignment(Qt::AlignCenter);
    }
    const int permille = job.control.permille.load(std::memory_order_relaxed);
    if (permille < 0) {
        bar_->setRange(0, 0); // a reader that cannot tell shows a running bar
    } else {
        bar_->setRange(0, 1000);
        bar_->setValue(permille);
    }
    const int width = std::min(kBarWidth, host_->width() - 20);
    bar_->setGeometry((host_->width() - width) / 2,
                      (host_->height() - bar_->sizeHint().height()) / 2, width,
                      bar_->sizeHint().height());
    bar_->show();
    bar_->raise();
}

PictureLoadTask::Worker PictureLoadTask::LaunchFile(const QString &path)
{
    return Launch(
        [path](Job &job) {
            // Rows decoded so far are parked under the mutex until Wait's poll takes them.
            return LoadPictureIsolated(path, &job.control, [&job](QImage picture) {
                const std::lock_guard lock(job.mutex);
                job.firstRows = std::move(picture);
            });
        },
        path);
}

PictureLoadTask::Worker PictureLoadTask::Launch(Decode decode, const QString &path)
{
    auto job = std::make_shared<Job>();
    // The thread holds its own share of the job, so the job outlives a Wait that gave up on it.
    std::thread thread([job, path, decode = std::move(decode)] {
        QImage image;
        std::optional<QString> error;
        try {
            image = decode(*job);
        } catch (const EImgError &e) {
            error = e.message();
        } catch (const EPictureLoadCancelled &) {
        } catch (const std::bad_alloc &) {
            error = OutOfMemoryText();
        } catch (...) {
            // Nothing may escape a thread; the user still learns why.
            error = QStringLiteral("Die Datei %1 kann nicht gelesen werden").arg(path);
        }
        // Results and done are stored under the same lock Wait uses to set waiting, so the wake-up
        // cannot be missed.
        const std::lock_guard lock(job->mutex);
        job->image = std::move(image);
        job->error = std::move(error);
        job->done = true;
        // The window learns at once, not at its next look.
        if (job->waiting)
            QMetaObject::invokeMethod(job->waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    return {job, std::move(thread)};
}

std::optional<QImage> PictureLoadTask::Load(const QString &path)
{
    JoinFinished();
    Early &early = EarlyLoad();
    Worker worker;
    // The early decode is taken only for the identical path string; otherwise it is cancelled and
    // parked in workers_ to be joined later.
    if (early.worker.job && early.path == path) {
        worker = std::move(early.worker);
    } else {
        if (early.worker.job) {
            early.worker.job->control.cancelled = true;
            workers_.push_back(std::move(early.worker));
        }
        worker = LaunchFile(path);
    }
    early.worker = {};
    return Wait(std::move(worker));
}

std::optional<QImage> PictureLoadTask::LoadBytes(const QByteArray &bytes, const QString &name)
{
    JoinFinished();
    return Wait(Launch(
        [bytes, name](Job &job) { return DecodePictureBytesIsolated(bytes, name, &job.control); },
        name));
}

std::optional<QImage> PictureLoadTask::Wait(Worker worker)
{
    const std::shared_ptr<Job> job = worker.job;
    workers_.push_back(std::move(worker));
    current_ = job;

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    bool showsFirstRows = false;
    int rowsPassedOn = -1;
    // Emits new first rows once they appear, then RowsFinal whenever the final row count changes;
    // a fresh picture resets the count so it is sent again.
    const auto passOnRows = [&] {
        QImage first;
        {
            const std::lock_guard lock(job->mutex);
            first = std::exchange(job->firstRows, QImage());
        }
        if (!first.isNull()) {
            showsFirstRows = true;
            rowsPassedOn = -1;
            poll.setInterval(kFirstRowsPollMs);
            emit FirstRows(std::move(first));
        }
        const int rows = job->control.finalRows.load(std::memory_order_acquire);
        if (showsFirstRows && rows != rowsPassedOn) {
            rowsPassedOn = rows;
            emit RowsFinal(rows);
        }
    };
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // Cancel only sets the flag; the next tick notices it and ends the wait without waiting
        // for the worker.
        if (job->done || job->control.cancelled) {
            loop.quit();
        } else {
            passOnRows();
            ShowProgress(*job, clock.elapsed());
        }
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    poll.start(kPollMs);
    bool done = false;
    {
        // Setting waiting and reading done under one lock means a worker that finished first is
        // seen here, so exec is skipped.
        const std::lock_guard lock(job->mutex);
        job->waiting = &loop;
        done = job->done;
    }
    // Quitting the program ends this loop too; the load then counts as cancelled.
    if (!done) {
        passOnRows();
        loop.exec();
    }
    {
        const std::lock_guard lock(job->mutex);
        job->waiting = nullptr;
    }
    poll.stop();
    QApplication::restoreOverrideCursor();
    if (bar_)
        bar_->hide();
    current_.reset();

    // Left while the worker runs, as by quitting: marked cancelled so the thread stops and Outcome
    // returns nothing.
    if (!job->done)
        job->control.cancelled = true;
    std::optional<QImage> picture;
    try {
        picture = Outcome(*job);
    } catch (const EImgError &) {
        // The first rows on show belong to a picture that will not come.
        if (showsFirstRows)
            emit FirstRowsDropped();
        throw;
    }
    if (showsFirstRows && !picture)
        emit FirstRowsDropped();
    return picture;
}

std::optional<QImage> PictureLoadTask::Outcome(Job &job)
{
    if (!job.done || job.control.cancelled)
        return std::nullopt;
    const std::lock_guard lock(job.mutex);
    if (job.error)
        throw EImgError(*job.error);
    // A null image without error, e.g. a cancel caught in the thread, counts as nothing.
    if (job.image.isNull())
        return std::nullopt;
    return std::move(job.image);
}
