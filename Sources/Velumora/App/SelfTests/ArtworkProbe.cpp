/*
 * Looks up one track and then its cover, one after the other: each request leaves its answer in a
 * shared optional, and ProbeWait::until holds the run until that is filled or the deadline passes.
 * Both waits draw on one deadline, so a slow lookup leaves less time for the cover. The exit
 * status tells an answer (0), even an empty one, from silence (1).
 */
#include "Velumora/App/SelfTests/ArtworkProbe.h"

#include "Platform/UserDefaults.h"
#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/App/SelfTests/ProbeText.h"
#include "Velumora/App/SelfTests/ProbeWait.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/TrackLookup.h"

#include <QDir>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

QString address(const QUrl &url)
{
    return ProbeText::printable(url.toString(QUrl::FullyEncoded));
}

} // namespace

int ArtworkProbe::run(const QString &artist, const QString &title, QTextStream &out)
{
    return run(artist, title, out, Settings());
}

int ArtworkProbe::run(const QString &artist, const QString &title, QTextStream &out, const Settings &settings)
{
    const std::unique_ptr<ProbeSettings> suite =
        ProbeSettings::copying(QStringLiteral("velumora.probe-artwork"), UserDefaults::suitePath());
    // An empty path stands for both failures: no copy of the settings, or no folder.
    const QString caches = suite ? suite->folder(QStringLiteral("Caches")) : QString();
    if (caches.isEmpty()) {
        out << ProbeSettings::cannotOpen << '\n';
        return 1;
    }
    TrackLookup::Options lookupOptions;
    lookupOptions.file = QDir(caches).filePath(QStringLiteral("Tracks.json"));
    TrackLookup lookup(TrackLookup::withSettings(*suite->defaults(), lookupOptions));
    ImageCache::Options imageOptions;
    imageOptions.folder = QDir(caches).filePath(QStringLiteral("Images"));
    ImageCache images(imageOptions);
    // Answers come to this thread, and none once the test is over.
    const auto receiver = std::make_unique<QObject>();
    const QDeadlineTimer deadline(settings.deadline);
    const auto late = [&out, &settings] {
        out << "Still looking after " << settings.deadline.count() / 1000 << " s\n";
        return 1;
    };

    // The callback holds the optional too, so it never writes to memory that is gone, however late
    // it is released.
    auto details = std::make_shared<std::optional<TrackLookup::Answer>>();
    lookup.lookUp(TrackInfo{artist, title}, receiver.get(), [details](TrackLookup::Answer answer) { *details = std::move(answer); });
    if (!ProbeWait::until([&details] { return details->has_value(); }, deadline))
        return late();
    if ((*details)->failed) {
        out << "Lookup failed: the track service did not answer\n";
        return 1;
    }
    // Empty details without the failed flag mean an answer that knows no such track: dashes are
    // printed and the status is 0.
    const std::optional<TrackDetails> &found = (*details)->details;
    QString length = QStringLiteral("-");
    // 215.7 prints as 215 s. NaN and infinity keep the dash, since neither converts to a qint64.
    if (found && found->duration && std::isfinite(*found->duration))
        // Held to a range a whole number takes.
        length = QString::number(qint64(std::trunc(std::clamp(*found->duration, -1e15, 1e15)))) + QStringLiteral(" s");
    out << "Album: " << (found && found->album ? ProbeText::printable(*found->album) : QStringLiteral("-")) << ", length " << length
        << '\n';
    out << "Apple Music: " << (found && found->appleMusic ? address(*found->appleMusic) : QStringLiteral("-")) << '\n';
    // Shown before the wait for the cover, which can use up the rest of the deadline.
    out.flush();
    if (!found || !found->artwork) {
        out << "Cover: none\n";
        return 0;
    }

    auto cover = std::make_shared<std::optional<ImageCache::Answer>>();
    images.load(*found->artwork, 0, receiver.get(), [cover](ImageCache::Answer answer) { *cover = std::move(answer); });
    if (!ProbeWait::until([&cover] { return cover->has_value(); }, deadline))
        return late();
    if ((*cover)->image) {
        out << "Cover: " << ImageCache::pixels(*(*cover)->image) << " px\n";
        return 0;
    }
    // A cover that is not there is an answer; a server that does not answer is not.
    if ((*cover)->retryLater) {
        out << "Cover: none, no answer from " << address(ImageCache::fetchable(*found->artwork).value_or(*found->artwork)) << '\n';
        return 1;
    }
    out << "Cover: none\n";
    return 0;
}
