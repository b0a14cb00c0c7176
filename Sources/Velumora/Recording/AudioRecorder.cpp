/*
 * Cuts the raw bytes of a playing stream into recording files, with all recording state touched on
 * one queue to which the public calls hand their work. Station, stream, audio and track events
 * come in through handleOnQueue; process aligns audio to frame starts, write feeds the song buffer
 * and the sessions, and writeSession opens files as late as it can. Up to two sessions, the
 * continuous recording and the saved song, share the station, codec and cut finder. Finished
 * records, status and log lines go back through callbacks posted to the application's thread.
 */
#include "Velumora/Recording/AudioRecorder.h"

#include "Platform/SleepInhibitor.h"
#include "Velumora/Recording/ConvertingTrackWriter.h"
#include "Velumora/Recording/RawTrackWriter.h"
#include "Velumora/Recording/RecordingFiles.h"
#include "Velumora/Recording/RecordingTagging.h"
#include "Velumora/Recording/StreamCuts.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/PublicAddress.h"
#include "VelumoraCore/Recording/ID3Tag.h"
#include "VelumoraCore/Recording/RecordingName.h"
#include "VelumoraCore/Recording/RecordingTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <unistd.h>

namespace {

template <typename Value>
void postToMain(std::function<void(const Value &)> callback, Value value)
{
    // The callback and its value travel by copy, so the caller's state may change before the
    // application's event loop runs them. Without a callback or an application the value is
    // dropped.
    QCoreApplication *application = QCoreApplication::instance();
    if (!callback || !application)
        return;
    QMetaObject::invokeMethod(
        application, [callback = std::move(callback), value = std::move(value)] { callback(value); },
        Qt::QueuedConnection);
}

// The length of a FLAC stream's signature and metadata blocks, once all of them are there.
std::optional<qsizetype> flacHeadLength(const QByteArray &bytes)
{
    // No value means either too few bytes so far or no signature; process tells the two apart by
    // looking at the first four bytes itself.
    if (bytes.size() < 4 || !bytes.startsWith("fLaC"))
        return std::nullopt;
    qsizetype at = 4;
    for (;;) {
        if (bytes.size() < at + 4)
            return std::nullopt;
        const auto *block = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const bool last = (block[0] & 0x80) != 0;
        // A block header is one byte with the last-block flag in its top bit, then a 24-bit
        // big-endian length. A single last block of 34 bytes ends the head at 4 + 4 + 34 = 42,
        // which is returned once 42 bytes are there.
        const qsizetype length = (qsizetype(block[1]) << 16) | (qsizetype(block[2]) << 8) | qsizetype(block[3]);
        at += 4 + length;
        if (last)
            return bytes.size() >= at ? std::optional<qsizetype>(at) : std::nullopt;
    }
}

// More than a FLAC stream's metadata ever takes (a cover included).
constexpr qsizetype flacHeadLimit = qsizetype(1) << 24;

} // namespace

// One recording request, which may run through many files. A null writer means that no file is
// open: the session then waits for a frame start, holds audio until a track is known, or stands
// between two files.
struct AudioRecorder::Session {
    Session(Options options, QString stationID, bool endsWithTrack, QDateTime started)
        : options(std::move(options)), stationID(std::move(stationID)), endsWithTrack(endsWithTrack), started(std::move(started))
    {
    }

    const Options options;
    const QString stationID;
    const bool endsWithTrack;
    const QDateTime started;
    std::unique_ptr<TrackWriter> writer;
    qint64 number = 0;
    bool waitingForFrame = true;
    std::optional<QDateTime> fileStarted;
    std::optional<TrackInfo> fileTrack;
    // Counts what has gone into the open file; open() sets it to zero, and closeFile derives the
    // length from it.
    qint64 samples = 0;
    qint64 sampleRate = 0;
    // Audio that arrived while no track was known to name the file after. It is written first once
    // the file opens.
    QByteArray held;
    qint64 heldSamples = 0;
    StreamCuts::Lead heldLead; // what a file of the held audio must begin with
    // Set by the first openHeld and not cleared again: from then on the session opens files at
    // once, even without a track.
    bool holdOver = false;
};

// Bytes with the cut points found in them, and what a file that begins with them must begin with.
struct AudioRecorder::Chunk {
    QByteArray bytes;
    // Offsets count from the start of bytes. A negative one belongs to a frame that began in
    // earlier bytes; its samples count, but no file can be cut there.
    QList<StreamCuts::Cut> cuts;
    StreamCuts::Lead lead;

    [[nodiscard]] bool isEmpty() const { return bytes.isEmpty(); }
    [[nodiscard]] qint64 samples() const
    {
        qint64 total = 0;
        for (const auto &cut : cuts)
            total += cut.samples;
        return total;
    }
    // The first cut that begins in these bytes.
    [[nodiscard]] const StreamCuts::Cut *firstCut() const
    {
        for (const auto &cut : cuts)
            if (cut.offset >= 0)
                return &cut;
        return nullptr;
    }
    // Cuts before the split point stay with the head and later ones are shifted to the tail's
    // start. Split at 300, cuts at 100, 300 and 500 leave 100 in the head and become 0 and 200 in
    // the tail.
    [[nodiscard]] std::pair<Chunk, Chunk> split(qint64 at, const StreamCuts::Lead &tailLead) const
    {
        Chunk head{bytes.left(at), {}, lead};
        Chunk tail{bytes.mid(at), {}, tailLead};
        for (const auto &cut : cuts) {
            if (cut.offset < at)
                head.cuts.append(cut);
            else
                tail.cuts.append(StreamCuts::Cut{cut.offset - at, cut.samples, cut.lead});
        }
        return {head, tail};
    }
};

AudioRecorder::AudioRecorder(bool scheduled)
    : AudioRecorder(scheduled, Environment{[] { return QDateTime::currentDateTime(); },
                                           [] { return SleepInhibitor::forRecording().hold(); }})
{
}

AudioRecorder::AudioRecorder(bool scheduled, Environment environment)
    : m_scheduled(scheduled), m_environment(std::move(environment)),
      m_queue(QString::fromLatin1(AppIdentity::identifier) + QStringLiteral(".recorder"))
{
    // The clock is called without a check throughout, so it must exist, and before freshSong reads
    // it below. holdAwake may stay empty, as updateActivity tests it.
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTime(); };
    m_song = freshSong(std::nullopt);
}

AudioRecorder::~AudioRecorder()
{
    // Queued work holds a bare pointer to this object, so the queue has to stop while the members
    // that work uses still exist.
    m_queue.stop();
}

void AudioRecorder::handle(const PlaybackEngine::RawEvent &event)
{
    m_queue.async([this, event] { handleOnQueue(event); });
}

void AudioRecorder::start(const Options &options, const Station &station)
{
    m_queue.async([this, options, station] { startOnQueue(options, station); });
}

void AudioRecorder::stop()
{
    // Ends the continuous recording alone; a song being saved goes on to its own end.
    m_queue.async([this] {
        if (m_continuous)
            drop(m_continuous);
    });
}

void AudioRecorder::saveSong(const Options &options)
{
    m_queue.async([this, options] { saveSongOnQueue(options); });
}

QList<RecordedTrack> AudioRecorder::finishAll()
{
    // The call waits for the queue and so must not come from it. Records are returned to the
    // caller directly through closeFile, so onFinished does not run for them.
    Q_ASSERT(!m_queue.isCurrent());
    QList<RecordedTrack> records;
    m_queue.sync([this, &records] {
        for (const auto &session : sessions())
            if (auto record = closeFile(*session))
                records.append(*record);
        m_continuous.reset();
        m_songCapture.reset();
        updateActivity();
    });
    return records;
}

void AudioRecorder::waitUntilIdle()
{
    m_queue.sync([] {});
}

// Returns a list of its own shared pointers, so a loop over it may drop sessions, which resets the
// members, without losing the session it is working on.
QList<std::shared_ptr<AudioRecorder::Session>> AudioRecorder::sessions() const
{
    QList<std::shared_ptr<Session>> present;
    if (m_continuous)
        present.append(m_continuous);
    if (m_songCapture)
        present.append(m_songCapture);
    return present;
}

AudioRecorder::SongBuffer AudioRecorder::freshSong(const std::optional<TrackInfo> &track) const
{
    SongBuffer song;
    song.started = m_environment.now();
    song.track = track;
    return song;
}

// ---- entry points ----

void AudioRecorder::startOnQueue(const Options &options, const Station &station)
{
    // A running recording keeps its options and its start time; a second start changes nothing
    // until the first has ended.
    if (m_continuous)
        return;
    // Names and tags come from the engine's station; this one gives only whose recording it is.
    m_continuous = std::make_shared<Session>(options, station.id, false, m_environment.now());
    log(QStringLiteral("Recording ") + station.name + QStringLiteral(" to ") + QDir::toNativeSeparators(options.folder));
    report();
}

void AudioRecorder::saveSongOnQueue(const Options &options)
{
    // One song is saved at a time, and a station is needed to name its file.
    if (m_songCapture || !m_station)
        return;
    auto session = std::make_shared<Session>(options, m_station->id, true, m_environment.now());
    bool opened = false;
    // With buffered audio the file begins at the start of the song. With an empty buffer, as after
    // an overflow, the session is only registered and begins at the next frame start.
    if (!m_song.data.isEmpty()) {
        session->waitingForFrame = false;
        session->fileStarted = m_song.started;
        // The buffer's own track, not m_track: a track event may already have changed m_track
        // while the audio of the old song is still coming in.
        session->fileTrack = m_song.track;
        auto result = open(*session, m_song.lead);
        if (result)
            result = session->writer->append(m_song.data);
        // The session is not registered yet, so throwing away its writer is enough and any
        // continuous recording goes on.
        if (!result) {
            log(QStringLiteral("Could not save the song: ") + result.error());
            if (session->writer)
                session->writer->discard();
            return;
        }
        session->samples = m_song.samples;
        opened = true;
    }
    m_songCapture = session;
    // open() ran its own update before m_songCapture was set and may have seen no session, so the
    // activity is checked again here.
    if (opened)
        updateActivity();
    log(QStringLiteral("Saving the song on air: ") + (m_song.track ? m_song.track->display() : m_station->name));
    report();
}

// ---- raw events ----

void AudioRecorder::handleOnQueue(const PlaybackEngine::RawEvent &event)
{
    if (const auto *station = std::get_if<PlaybackEngine::RawStation>(&event)) {
        const std::optional<QString> id = station->station ? std::optional<QString>(station->station->id) : std::nullopt;
        const std::optional<QString> current = m_station ? std::optional<QString>(m_station->id) : std::nullopt;
        // Another station, or none, ends what was being recorded. The same id again only refreshes
        // the station's details below, and the files run on.
        if (!id || id != current) {
            // The drops come before m_station is replaced, because closeFile takes the record's
            // station from it. A session already started for the arriving station has a matching
            // id and stays.
            for (const auto &session : sessions())
                if (!id || session->stationID != *id)
                    drop(session);
            m_song = freshSong(std::nullopt);
            m_track.reset();
            m_trackChanged = false;
            m_codec = StreamCodec::unknown;
            report();
        }
        m_station = station->station;
    } else if (const auto *stream = std::get_if<PlaybackEngine::RawStream>(&event)) {
        // A new connection in the same codec carries on in the open file; a different codec cannot
        // share it. The files are finished before m_cuts is replaced, since closeFile reads the
        // sample rate from the old one.
        if (stream->codec != m_codec && m_codec != StreamCodec::unknown) {
            if (m_continuous) {
                finishFile(*m_continuous);
                // The next file begins when its first audio arrives, not when the last one did.
                m_continuous->fileStarted.reset();
            }
            if (m_songCapture)
                drop(m_songCapture);
            m_song = freshSong(std::nullopt);
            report();
        }
        m_codec = stream->codec;
        m_streamURL = stream->info.url;
        m_cuts = StreamCuts::forCodec(m_codec);
        // A new connection may begin inside a frame, and leftovers of the previous one must not be
        // joined to its bytes. The skip flag, carry and head therefore all start afresh.
        m_skipToFrame = true;
        m_carry.clear();
        m_carryCuts.clear();
        m_flacHead.clear();
        m_flacHeadComplete = false;
        m_connectionBytes = 0;
    } else if (const auto *audio = std::get_if<PlaybackEngine::RawAudio>(&event)) {
        process(audio->bytes);
    } else if (const auto *track = std::get_if<PlaybackEngine::RawTrack>(&event)) {
        // The change is only noted here. The switch happens in process at the next frame start, so
        // that the frame under way still goes to the old song. A repeated track makes no cut.
        if (track->track != m_track) {
            m_track = track->track;
            m_trackChanged = true;
        }
    }
}

// Has to be asked before process counts the new bytes: with a connection count of 0 the chunk
// holds the start of the stream itself and needs no lead.
StreamCuts::Lead AudioRecorder::leadForChunk() const
{
    // A FLAC file that starts after the stream's head needs that head first.
    if (m_codec == StreamCodec::flac && m_connectionBytes > 0 && m_flacHeadComplete)
        return StreamCuts::Lead{m_flacHead, 0};
    return {};
}

// Works in a fixed order: join the bytes to the carry and find cuts, collect the FLAC head, skip
// to the first frame of a connection, then split at a pending track change. Each early return
// leaves its flag set, so the next chunk tries again.
void AudioRecorder::process(const QByteArray &bytes)
{
    Chunk chunk{bytes, {}, leadForChunk()};
    if (m_cuts) {
        // Bytes in which a frame may still be found wait for the next chunk, so that every frame
        // begins in the bytes handed on and files are cut at frame starts whatever the chunking.
        // A frame whose end has not arrived waits too, so that a file closed between chunks ends
        // with a whole frame.
        chunk.bytes = m_carry + bytes;
        const qsizetype carried = m_carry.size();
        chunk.cuts = m_carryCuts;
        // The scan counts offsets from the new bytes, the chunk from the carry. With 120 bytes
        // carried, a cut at 80 becomes 200, and one at -20, inside the carry, becomes 100.
        for (StreamCuts::Cut cut : m_cuts->scan(bytes)) {
            cut.offset += carried;
            chunk.cuts.append(cut);
        }
        // With 520 bytes joined and 50 pending, 470 are handed on and 50 carried. The clamp covers
        // a pending size larger than what is here: then everything waits and the chunk is empty.
        const qsizetype kept = std::clamp<qsizetype>(chunk.bytes.size() - m_cuts->pendingSize(), 0, chunk.bytes.size());
        m_carry = chunk.bytes.mid(kept);
        chunk.bytes.truncate(kept);
        m_carryCuts.clear();
        // Cuts beyond the kept bytes move to the carry: with 470 kept, one at 480 is stored as 10.
        // The loop stops at the first cut before that point, so it relies on ascending offsets,
        // and prepending keeps them so.
        while (!chunk.cuts.isEmpty() && chunk.cuts.last().offset >= kept) {
            StreamCuts::Cut cut = chunk.cuts.takeLast();
            cut.offset -= kept;
            m_carryCuts.prepend(cut);
        }
    }
    if (m_codec == StreamCodec::flac && !m_flacHeadComplete) {
        // Collected from the raw bytes and not the chunk, so a head is complete as soon as it has
        // arrived, whatever the carry holds back. The limit bounds the memory to 16 MiB.
        m_flacHead.append(bytes.left(std::max<qsizetype>(0, flacHeadLimit - m_flacHead.size())));
        if (const auto length = flacHeadLength(m_flacHead)) {
            m_flacHead.truncate(*length);
            m_flacHeadComplete = true;
        } else if (m_flacHead.size() >= flacHeadLimit || (m_flacHead.size() >= 4 && !m_flacHead.startsWith("fLaC"))) {
            m_flacHead.clear();
            m_flacHeadComplete = true; // no head to repeat
        }
    }
    m_connectionBytes += bytes.size();

    if (m_skipToFrame) {
        if (m_cuts) {
            const StreamCuts::Cut *first = chunk.firstCut();
            if (!first)
                return;
            // Only the part from the first frame start is kept, with the lead that frame needs;
            // the broken frame before it is dropped.
            chunk = chunk.split(first->offset, first->lead).second;
        }
        m_skipToFrame = false;
    }
    if (m_trackChanged) {
        qint64 at = 0;
        StreamCuts::Lead tailLead = chunk.lead;
        if (m_cuts) {
            const StreamCuts::Cut *first = chunk.firstCut();
            // No frame begins here, so all of it belongs to the old track. The flag stays set and
            // the next chunk is searched.
            if (!first) {
                write(chunk);
                return;
            }
            at = first->offset;
            tailLead = first->lead;
        }
        auto [head, tail] = chunk.split(at, tailLead);
        // The order matters: the old files get the end of their last frame, changeTrack closes or
        // names them, and only then does the new track's audio arrive. Without a cut finder the
        // head is empty and the whole chunk goes to the new track.
        write(head);
        changeTrack();
        m_trackChanged = false;
        write(tail);
        return;
    }
    write(chunk);
}

void AudioRecorder::appendToSong(const Chunk &chunk, qint64 samples)
{
    // A scheduled run's recorder is never asked to save the song: it keeps no buffer for it.
    if (m_scheduled || m_song.overflowed)
        return;
    // A song too long for the buffer is given up whole, since a file missing its beginning or
    // middle is not the song. Nothing more is collected until freshSong replaces the buffer.
    if (m_song.data.size() + chunk.bytes.size() > songBufferLimit) {
        m_song.overflowed = true;
        m_song.data.clear();
        m_song.lead = {};
        return;
    }
    // The lead belongs to the first bytes in the buffer, so it is taken once, before they are
    // appended.
    if (m_song.data.isEmpty())
        m_song.lead = chunk.lead;
    m_song.data.append(chunk.bytes);
    m_song.samples += samples;
}

void AudioRecorder::write(const Chunk &chunk)
{
    if (chunk.isEmpty())
        return;
    appendToSong(chunk, chunk.samples());
    for (const auto &session : sessions())
        writeSession(session, chunk);
}

void AudioRecorder::writeSession(const std::shared_ptr<Session> &session, Chunk chunk)
{
    Session &s = *session;
    // A session that joins mid-stream drops bytes up to the first frame start. Its file time and
    // track are taken at that point and not when the recording was requested.
    if (s.waitingForFrame) {
        if (m_cuts) {
            const StreamCuts::Cut *first = chunk.firstCut();
            if (!first)
                return;
            chunk = chunk.split(first->offset, first->lead).second;
        }
        s.waitingForFrame = false;
        s.fileStarted = m_environment.now();
        s.fileTrack = m_track;
    }
    const qint64 samples = chunk.samples();
    if (!s.writer) {
        // Without a track the audio is held back, so that a title arriving shortly after the start
        // can still name the file.
        if (!s.fileTrack && !s.holdOver) {
            if (s.held.isEmpty())
                s.heldLead = chunk.lead;
            s.held.append(chunk.bytes);
            s.heldSamples += samples;
            // Measured in time where the samples are known: at 44100 Hz, 88200 held samples are 2
            // seconds. The lower bound of 1 prevents a division by zero while the rate is unknown.
            const bool enough = m_cuts ? double(s.heldSamples) / double(std::max<qint64>(m_cuts->sampleRate(), 1)) >= holdSeconds
                                       : s.held.size() > holdBytes;
            if (enough) {
                // The current chunk is already part of the held audio, so it must not be appended
                // again after opening.
                if (auto opened = openHeld(s); !opened)
                    fail(session, opened.error());
            }
            return;
        }
        if (!s.fileStarted)
            s.fileStarted = m_environment.now();
        if (auto opened = open(s, chunk.lead); !opened) {
            fail(session, opened.error());
            return;
        }
    }
    if (auto appended = s.writer->append(chunk.bytes); !appended) {
        // The writer is still set, so fail goes on to finish the file with what was written before
        // the error.
        fail(session, appended.error());
        return;
    }
    s.samples += samples;
}

void AudioRecorder::changeTrack()
{
    // Held audio is taken as the beginning of the arriving track. A session opened with it here
    // must not be ended or split by the same track change, so it is remembered.
    QList<Session *> justOpened;
    for (const auto &session : sessions()) {
        if (session->writer || session->held.isEmpty())
            continue;
        session->fileTrack = m_track;
        if (m_track && openHeld(*session))
            justOpened.append(session.get());
    }
    if (m_songCapture && !justOpened.contains(m_songCapture.get()))
        drop(m_songCapture);
    // Without splitting the file runs on under the track it was opened with. With it, the old file
    // is finished before fileTrack changes, as closeFile reads the track for the record; the next
    // file opens when audio arrives.
    if (m_continuous && !justOpened.contains(m_continuous.get()) && m_continuous->options.splitByTrack && m_continuous->writer) {
        finishFile(*m_continuous);
        m_continuous->fileStarted = m_environment.now();
        m_continuous->fileTrack = m_track;
    }
    m_song = freshSong(m_track);
    report();
}

// ---- files ----

Expected<void, QString> AudioRecorder::open(Session &session, const StreamCuts::Lead &lead)
{
    if (!m_station)
        return Unexpected(QStringLiteral("No station to name the file after"));
    // Counted per attempt, so an opening that fails uses up a number too.
    session.number += 1;
    const QDateTime start = session.fileStarted.value_or(m_environment.now());
    const RecordingFiles::Kind kind = RecordingFiles::kind(session.options.format, m_codec);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString relative = RecordingName::path(session.options.templateText,
                                                 RecordingName::Values{m_station->name, session.fileTrack, start, session.number}, zone);

    const QString folder = session.options.folder;
    if (!QDir().mkpath(folder))
        return Unexpected(QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(folder));
    const auto placed = RecordingName::underFolder(folder, relative + QLatin1Char('.') + kind.extension);
    if (!placed)
        return Unexpected(placed.error().reason);
    // Takes the extension and its dot off again, since claim wants them apart: "song.mp3" has 8
    // characters, less 3 and 1 leaves "song".
    const QString base = placed->left(placed->size() - kind.extension.size() - 1);
    // The name template may produce subfolders, so the file's own folder is created as well as the
    // chosen one.
    const QString parent = QFileInfo(base).absolutePath();
    if (!QDir().mkpath(parent))
        return Unexpected(QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(parent));
    auto claimed = RecordingFiles::claim(base, kind.extension);
    if (!claimed)
        return Unexpected(claimed.error());

    RecordingTags tags;
    tags.title = session.fileTrack ? session.fileTrack->title : m_station->name;
    tags.artist = session.fileTrack ? session.fileTrack->artist : std::nullopt;
    tags.album = m_station->name;
    tags.date = start;
    // Files are shared and kept for years: an address's user name, password and query (where a
    // paid stream keeps its key) stay out of them.
    if (m_station->homepage)
        tags.comment = PublicAddress::text(*m_station->homepage);
    else if (m_streamURL)
        tags.comment = PublicAddress::text(*m_streamURL);
    tags.artwork = session.options.artwork;

    std::unique_ptr<TrackWriter> writer;
    // The converting writer is given only the path, so the descriptor from the claim is closed
    // here; the raw writer below is handed the descriptor itself.
    if (kind.converts) {
        ::close(claimed->descriptor);
        const RecordingFormat format = kind.format;
        auto made = ConvertingTrackWriter::make(claimed->path, m_codec, format, lead.headers, [this, tags, format](const QString &path) {
            // A file left untagged still plays and is kept, but the listener is told.
            if (const auto failure = RecordingTagging::apply(tags, format, path))
                log(QStringLiteral("Could not tag ") + QFileInfo(path).fileName() + QStringLiteral(": ") + *failure);
        });
        if (!made)
            return Unexpected(made.error());
        writer = std::move(*made);
    } else {
        const bool ogg = m_codec == StreamCodec::ogg || m_codec == StreamCodec::opus;
        // An ID3 tag takes the place of the stream's headers at the front of the file; other raw
        // files begin with the headers their first frame needs.
        const QByteArray leadIn = kind.id3 ? ID3Tag::data(tags, zone) : lead.headers;
        // A file cut from an Ogg stream counts its positions from its own start, so that players
        // show its length and not the stream's running time.
        // A file that begins with the stream's first page learns where its audio starts from its
        // first audio page, as a live stream joined mid-way runs on from a large position.
        std::optional<RawTrackWriter::Restamp> restamp;
        // A base of 480000 is passed on as the position to count from; a base of 0 is passed as
        // none, and the writer finds it from the audio.
        if (ogg)
            restamp = RawTrackWriter::Restamp{lead.granuleBase > 0 ? std::optional<qint64>(lead.granuleBase) : std::nullopt};
        auto made = RawTrackWriter::make(claimed->path, claimed->descriptor, leadIn, restamp);
        if (!made)
            return Unexpected(made.error());
        writer = std::move(*made);
    }
    // The session changes only after every step has succeeded, so after an error it still has no
    // writer.
    session.writer = std::move(writer);
    session.fileStarted = start;
    session.samples = 0;
    session.sampleRate = m_cuts ? m_cuts->sampleRate() : 0;
    updateActivity();
    report();
    return {};
}

Expected<void, QString> AudioRecorder::openHeld(Session &session)
{
    session.holdOver = true;
    if (!session.fileStarted)
        session.fileStarted = m_environment.now();
    // open() sets the sample count to zero, so the held samples are entered only after it and
    // after the held bytes are written.
    if (auto opened = open(session, session.heldLead); !opened)
        return opened;
    if (auto appended = session.writer->append(session.held); !appended) {
        session.writer->discard();
        session.writer.reset();
        return appended;
    }
    session.samples = session.heldSamples;
    session.held.clear();
    session.heldSamples = 0;
    session.heldLead = {};
    return {};
}

std::optional<RecordedTrack> AudioRecorder::closeFile(Session &session)
{
    // A recording that ends while audio is still held gets its file now, named without a track if
    // none came.
    if (!session.writer && !session.held.isEmpty())
        if (const auto opened = openHeld(session); !opened) {
            // Nothing of the held audio could be written: no file, no record.
        }
    if (!session.writer)
        return std::nullopt;
    // Taken out of the session first, so that it is left without an open file on every way out.
    std::unique_ptr<TrackWriter> writer = std::move(session.writer);
    const QString path = writer->path();
    const QString name = QFileInfo(path).fileName();
    if (!m_station) {
        // No station to name the record after: the file stays as far as it could be written.
        if (const auto finished = writer->finish(); !finished)
            log(QStringLiteral("Could not finish ") + name + QStringLiteral(": ") + finished.error());
        return std::nullopt;
    }
    const qint64 rate = m_cuts ? m_cuts->sampleRate() : session.sampleRate;
    const QDateTime now = m_environment.now();
    const QDateTime start = session.fileStarted.value_or(now);
    // Counted samples give the exact length: 1323000 at 44100 Hz are 30 seconds. Without a rate or
    // samples the clock decides, so 2500 ms between start and now count as 2.5.
    const double seconds = rate >= 1 && session.samples >= 1 ? double(session.samples) / double(rate)
                                                               : double(start.msecsTo(now)) / 1000.0;
    // Scraps are not worth a file: 22050 samples at 44100 Hz make 0.5 seconds, so the file is
    // discarded and no record made.
    if (seconds < 1.0) {
        writer->discard();
        return std::nullopt;
    }
    auto bytes = writer->finish();
    if (!bytes) {
        // The writer has removed what it could not complete.
        log(QStringLiteral("Could not finish ") + name + QStringLiteral(": ") + bytes.error());
        return std::nullopt;
    }
    log(QStringLiteral("Saved ") + name + QStringLiteral(", ") + QString::number(qint64(seconds)) + QStringLiteral(" s"));
    RecordedTrack record;
    record.id = QUuid::createUuid();
    record.path = QFileInfo(path).absoluteFilePath();
    record.stationID = m_station->id;
    record.stationName = m_station->name;
    if (session.fileTrack) {
        record.artist = session.fileTrack->artist;
        record.title = session.fileTrack->title;
    }
    record.started = start;
    record.seconds = seconds;
    record.bytes = *bytes;
    record.scheduled = m_scheduled;
    return record;
}

void AudioRecorder::finishFile(Session &session)
{
    if (auto record = closeFile(session)) {
        auto callback = onFinished;
        postToMain<RecordedTrack>(std::move(callback), *record);
    }
}

void AudioRecorder::drop(const std::shared_ptr<Session> &session)
{
    // The parameter may refer to m_continuous itself, as in stop(), and is then null after the
    // reset below. The session must therefore be finished and read before that.
    finishFile(*session);
    log(session->endsWithTrack ? QStringLiteral("Song saved") : QStringLiteral("Recording stopped"));
    if (m_continuous == session)
        m_continuous.reset();
    if (m_songCapture == session)
        m_songCapture.reset();
    updateActivity();
    report();
}

void AudioRecorder::fail(const std::shared_ptr<Session> &session, const QString &error)
{
    log(QStringLiteral("Recording stopped: ") + error);
    drop(session);
}

void AudioRecorder::updateActivity()
{
    // Both sessions share one activity: the first to need it takes it, and it is released only
    // when neither is left.
    const bool any = m_continuous || m_songCapture;
    if (any && !m_activity && m_environment.holdAwake)
        m_activity = m_environment.holdAwake();
    else if (!any && m_activity)
        m_activity.reset();
}

void AudioRecorder::report()
{
    Status status;
    status.isRecording = m_continuous != nullptr;
    if (m_continuous) {
        status.started = m_continuous->started;
        // The file name stays empty while the session is still waiting for a frame or holding
        // audio, though isRecording is already true.
        if (m_continuous->writer)
            status.file = QFileInfo(m_continuous->writer->path()).fileName();
    }
    status.isSavingSong = m_songCapture != nullptr;
    auto callback = onStatus;
    postToMain<Status>(std::move(callback), status);
}

void AudioRecorder::log(const QString &line)
{
    auto callback = onLog;
    postToMain<QString>(std::move(callback), line);
}
