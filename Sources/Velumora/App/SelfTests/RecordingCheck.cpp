/*
 * Reads finished recordings back and turns what they decode to into printed lines and one verdict.
 * run starts a thread on inspect and waits for it in short steps, letting the caller's events
 * through in between; the two meet only in Findings, under its mutex. Once the thread is done, its
 * measurements are matched against the expected recordings, if there are such. A thread that
 * overruns the time is left behind, which is why it works on copies and shared ownership and not
 * on the caller's data.
 */
#include "Velumora/App/SelfTests/RecordingCheck.h"

#include "Velumora/Model/ViewModels/EventLogModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// Gives the fewest digits that read back as the same double, so 30.0 prints as 30 and 12.5 as
// 12.5.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// What the reading thread hands back; it keeps its own share, so a thread still stuck in a
// read when the check gives up finds it alive.
struct Findings {
    std::mutex mutex;
    std::condition_variable changed;
    // All guarded by mutex.
    QStringList lines;
    RecordingCheck::Expectation measured;
    QString reading; // the file being read
    bool passed = true;
    bool done = false;
    // Set by run when it gives up; the thread looks at it before each file and returns there
    // instead of reading on.
    bool abandoned = false;
};

void inspect(const std::shared_ptr<Findings> &findings, const QList<RecordedTrack> &tracks, const RecordingCheck::Reader &read)
{
    for (const RecordedTrack &track : tracks) {
        const QString name = QFileInfo(track.path).fileName();
        {
            const std::scoped_lock lock(findings->mutex);
            if (findings->abandoned)
                return;
            findings->reading = name;
        }
        QString line = name + QStringLiteral(": ") + QString::number(track.bytes) + QStringLiteral(" bytes, ")
                       + QString::asprintf("%.1f", track.seconds) + QStringLiteral(" s listed");
        // The read runs without the mutex, so a file that blocks cannot keep run from waking,
        // turning its events and noticing the deadline.
        const Expected<AudioFileReader::Contents, QString> contents = read(track.path);
        bool lengthsAgree = true;
        if (contents) {
            line += QStringLiteral(", ") + QString::asprintf("%.1f", contents->seconds()) + QStringLiteral(" s decoded");
            lengthsAgree = std::abs(track.seconds - contents->seconds()) <= RecordingCheck::lengthTolerance(track.bytes, contents->seconds());
            if (!lengthsAgree)
                line += QStringLiteral(", LENGTHS DIFFER");
        } else {
            line += QStringLiteral(", UNREADABLE");
        }
        const QStringList tags = contents ? contents->tags : QStringList();
        line += QStringLiteral(", tags: ") + (tags.isEmpty() ? QStringLiteral("none") : tags.join(QStringLiteral(" | ")));
        const std::scoped_lock lock(findings->mutex);
        findings->lines << line;
        // Only a file that could be read is measured. An unreadable one fails the check here and,
        // where it was expected, is also printed as missing.
        if (contents)
            findings->measured.append({track.artist.value_or(QString()), contents->seconds()});
        if (!contents || !lengthsAgree)
            findings->passed = false;
    }
    const std::scoped_lock lock(findings->mutex);
    findings->done = true;
    findings->changed.notify_all();
}

} // namespace

double RecordingCheck::lengthTolerance(qint64 bytes, double decodedSeconds)
{
    // A file of 320000 bytes decoding to 20 s carries 16000 bytes a second, so the burst is worth
    // 4.096 s and the allowance is 5.096 s. With no decoded length or no bytes there is no rate to
    // divide by, and only the frame's second remains.
    const double bytesPerSecond = decodedSeconds > 0 ? double(bytes) / decodedSeconds : 0;
    return longestFrame + (bytesPerSecond > 0 ? double(burstBytes) / bytesPerSecond : 0);
}

bool RecordingCheck::run(const QList<RecordedTrack> &tracks, const std::optional<Expectation> &expect, QTextStream &out)
{
    return run(tracks, expect, out, Settings());
}

bool RecordingCheck::run(const QList<RecordedTrack> &tracks, const std::optional<Expectation> &expect, QTextStream &out,
                         Settings settings)
{
    if (tracks.isEmpty()) {
        out << "Recording FAILED: no file\n";
        return false;
    }
    if (!settings.read)
        settings.read = &AudioFileReader::read;
    auto findings = std::make_shared<Findings>();
    // std::thread copies its arguments, so the list, the reader function and the share of the
    // findings stay valid for the thread after run has returned.
    std::thread reader(inspect, findings, tracks, settings.read);
    // Linux takes thread names of at most 15 characters, which this one just fills; a longer name
    // would be refused.
    pthread_setname_np(reader.native_handle(), "recording-check");

    // The recorder's and the engine's reports keep arriving on the main thread meanwhile.
    const QDeadlineTimer deadline(settings.longest);
    std::unique_lock lock(findings->mutex);
    while (!findings->done && !deadline.hasExpired()) {
        // Waits at most 50 ms at a time so that events are handled even while a file is slow. The
        // mutex is released around processEvents, or the reading thread would have to wait for the
        // handlers.
        findings->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return findings->done; });
        lock.unlock();
        QCoreApplication::processEvents();
        lock.lock();
    }
    // Tags name the stream's address, which may hold a password.
    for (const QString &line : std::as_const(findings->lines))
        out << EventLogModel::withoutCredentials(line) << '\n';
    if (!findings->done) {
        findings->abandoned = true;
        // A read stuck in the kernel cannot be called off: the thread keeps its share of the
        // findings and ends with the process.
        reader.detach();
        out << "Not read within " << shortest(double(settings.longest.count()) / 1000) << " s: " << findings->reading << '\n';
        out << "Recording FAILED\n";
        return false;
    }
    bool passed = findings->passed;
    Expectation measured = findings->measured;
    lock.unlock();
    // done is set in the thread's last locked step, so this join has next to nothing to wait for.
    reader.join();

    if (expect) {
        for (const auto &[name, seconds] : *expect) {
            // Lengths printed with one decimal that differ by 0.5 must match whatever the last bits say.
            const auto found = std::find_if(measured.begin(), measured.end(), [&, name = name, seconds = seconds](const std::pair<QString, double> &entry) {
                return entry.first == name && std::abs(entry.second - seconds) <= tolerance + 1e-9;
            });
            if (found == measured.end()) {
                out << "Missing: " << name << ", " << shortest(seconds) << " s\n";
                passed = false;
            } else {
                // A match is used up, so two expected entries of the same artist need two
                // recordings. Whatever remains after the loop was not expected and fails the
                // check.
                measured.erase(found);
            }
        }
        if (!measured.isEmpty()) {
            QStringList left;
            for (const auto &[name, seconds] : std::as_const(measured))
                left << QStringLiteral("(\"%1\", %2)").arg(name, shortest(seconds));
            out << "Unexpected: [" << left.join(QStringLiteral(", ")) << "]\n";
            passed = false;
        }
    }
    out << (passed ? "Recording OK" : "Recording FAILED") << '\n';
    return passed;
}
