#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

struct PictureLoadControl;
class QProgressBar;
class QWidget;

// Runs one picture load on a worker thread while a local event loop keeps the window
// answering: it repaints, shows help, closes. Meanwhile the pointer is busy and a bar over
// `progressHost` shows how far the decode has come. Loads that are cancelled or overtaken
// finish on their own and are thrown away.
class PictureLoadTask : public QObject {
    Q_OBJECT
public:
    explicit PictureLoadTask(QWidget *progressHost, QObject *parent = nullptr);
    ~PictureLoadTask() override;

    // The picture, or nothing when the load was cancelled or the program is quitting.
    // Throws EImgError with the text the user sees.
    std::optional<QImage> Load(const QString &path);
    // The same for a picture's bytes that come from no file, e.g. the clipboard; `name`
    // stands for the file name in messages.
    std::optional<QImage> LoadBytes(const QByteArray &bytes, const QString &name);

    // Starts decoding `path` at once, before the window exists, so that building the window
    // and decoding overlap; the first Load of the same path takes the decode over instead of
    // starting its own. One that nobody takes is stopped when the program ends.
    static void StartEarly(const QString &path);

    bool IsRunning() const { return static_cast<bool>(current_); }
    void Cancel();

signals:
    // A picture being loaded that fills from the top, to show while it comes; its first
    // `rows` rows are final. Dropped unless the load ends with that very picture.
    void FirstRows(QImage picture);
    void RowsFinal(int rows);
    void FirstRowsDropped();

public:
    // Shown only when a load takes longer than this, so quick ones do not flicker.
    static constexpr int kProgressDelayMs = 150;

private:
    struct Job;
    struct Worker {
        std::shared_ptr<Job> job;
        std::thread thread;
    };
    struct Early;
    static Early &EarlyLoad();
    using Decode = std::function<QImage(Job &)>;
    static Worker Launch(Decode decode, const QString &name);
    static Worker LaunchFile(const QString &path);
    std::optional<QImage> Wait(Worker worker);
    std::optional<QImage> Outcome(Job &job);
    void JoinFinished();
    void ShowProgress(const Job &job, qint64 elapsedMs);

    QWidget *host_;
    QProgressBar *bar_ = nullptr;
    std::shared_ptr<Job> current_;
    std::vector<Worker> workers_;
};
