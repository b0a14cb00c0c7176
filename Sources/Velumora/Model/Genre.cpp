/*
 * Turns a genre tag into a display name and a symbol name, and a station into its one-line
 * description. One constant table holds tag, name and symbol together; find() searches it for
 * name() and symbol(), and each has its own fallback when the tag is not there. subtitle() takes
 * the station's primary tag through name() and joins the result with the bitrate or codec and the
 * flag.
 */
#include "Velumora/Model/Genre.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>

namespace {

struct Entry {
    const char *tag;
    const char *name; // the Ukrainian name, a translation key
    const char *symbol;
};

// QT_TRANSLATE_NOOP only marks the names for extraction; name() translates them at each call under
// the same context, "Velumora", which must match. The array's size is fixed: one row too many does
// not compile, while one too few leaves an entry of null pointers, so the count changes with the
// rows.
constexpr std::array<Entry, 45> vocabulary{{
    {"pop", QT_TRANSLATE_NOOP("Velumora", "Поп"), "music.note"},
    {"hits", QT_TRANSLATE_NOOP("Velumora", "Хіти"), "music.note"},
    {"rock", QT_TRANSLATE_NOOP("Velumora", "Рок"), "guitars"},
    {"jazz", QT_TRANSLATE_NOOP("Velumora", "Джаз"), "pianokeys"},
    {"blues", QT_TRANSLATE_NOOP("Velumora", "Блюз"), "pianokeys"},
    {"news", QT_TRANSLATE_NOOP("Velumora", "Новини"), "mic"},
    {"talk", QT_TRANSLATE_NOOP("Velumora", "Розмовне радіо"), "mic"},
    {"dance", QT_TRANSLATE_NOOP("Velumora", "Танцювальна"), "waveform"},
    {"electronic", QT_TRANSLATE_NOOP("Velumora", "Електроніка"), "waveform"},
    {"house", QT_TRANSLATE_NOOP("Velumora", "Хаус"), "waveform"},
    {"deep house", QT_TRANSLATE_NOOP("Velumora", "Дип-хаус"), "waveform"},
    {"drum and bass", QT_TRANSLATE_NOOP("Velumora", "Драм-н-бейс"), "waveform"},
    {"jungle", QT_TRANSLATE_NOOP("Velumora", "Джангл"), "waveform"},
    {"liquid funk", QT_TRANSLATE_NOOP("Velumora", "Ліквід-фанк"), "waveform"},
    {"ambient", QT_TRANSLATE_NOOP("Velumora", "Ембієнт"), "moon.stars"},
    {"space", QT_TRANSLATE_NOOP("Velumora", "Космос"), "moon.stars"},
    {"chillout", QT_TRANSLATE_NOOP("Velumora", "Чилаут"), "moon.stars"},
    {"downtempo", QT_TRANSLATE_NOOP("Velumora", "Даунтемпо"), "moon.stars"},
    {"lounge", QT_TRANSLATE_NOOP("Velumora", "Лаунж"), "moon.stars"},
    {"relax", QT_TRANSLATE_NOOP("Velumora", "Релакс"), "moon.stars"},
    {"easy listening", QT_TRANSLATE_NOOP("Velumora", "Легка музика"), "moon.stars"},
    {"instrumental", QT_TRANSLATE_NOOP("Velumora", "Інструментальна"), "pianokeys"},
    {"eclectic", QT_TRANSLATE_NOOP("Velumora", "Еклектика"), "shuffle"},
    {"indie", QT_TRANSLATE_NOOP("Velumora", "Інді"), "guitars"},
    {"retro", QT_TRANSLATE_NOOP("Velumora", "Ретро"), "music.note"},
    {"ukrainian", QT_TRANSLATE_NOOP("Velumora", "Українська музика"), "music.note"},
    {"classical", QT_TRANSLATE_NOOP("Velumora", "Класика"), "pianokeys"},
    {"metal", QT_TRANSLATE_NOOP("Velumora", "Метал"), "guitars"},
    {"alternative", QT_TRANSLATE_NOOP("Velumora", "Альтернатива"), "guitars"},
    {"techno", QT_TRANSLATE_NOOP("Velumora", "Техно"), "waveform"},
    {"trance", QT_TRANSLATE_NOOP("Velumora", "Транс"), "waveform"},
    {"disco", QT_TRANSLATE_NOOP("Velumora", "Диско"), "waveform"},
    {"hip hop", QT_TRANSLATE_NOOP("Velumora", "Хіп-хоп"), "music.mic"},
    {"rnb", QT_TRANSLATE_NOOP("Velumora", "R&B"), "music.mic"},
    {"soul", QT_TRANSLATE_NOOP("Velumora", "Соул"), "music.mic"},
    {"funk", QT_TRANSLATE_NOOP("Velumora", "Фанк"), "music.mic"},
    {"reggae", QT_TRANSLATE_NOOP("Velumora", "Реггі"), "music.mic"},
    {"country", QT_TRANSLATE_NOOP("Velumora", "Кантрі"), "guitars"},
    {"folk", QT_TRANSLATE_NOOP("Velumora", "Фолк"), "guitars"},
    {"latin", QT_TRANSLATE_NOOP("Velumora", "Латиноамериканська"), "globe.americas"},
    {"world", QT_TRANSLATE_NOOP("Velumora", "Музика світу"), "globe.americas"},
    {"soundtrack", QT_TRANSLATE_NOOP("Velumora", "Саундтреки"), "film"},
    {"religious", QT_TRANSLATE_NOOP("Velumora", "Релігійне радіо"), "sparkles"},
    {"kids", QT_TRANSLATE_NOOP("Velumora", "Дитяче радіо"), "teddybear"},
    {"sport", QT_TRANSLATE_NOOP("Velumora", "Спорт"), "sportscourt"},
}};

// A linear, case-sensitive search that returns the first match: "rock" finds its row, "Rock" gives
// null. The pointer leads into the constant table and stays valid.
const Entry *find(const QString &tag)
{
    for (const Entry &entry : vocabulary)
        if (tag == QLatin1String(entry.tag))
            return &entry;
    return nullptr;
}

// The first character is a grapheme cluster: an accented letter upper-cases whole.
QString capitalized(const QString &tag)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, tag);
    const qsizetype end = finder.toNextBoundary();
    // An empty tag has no boundary ahead and comes back as it is; "synth pop" has its first at 1
    // and becomes "Synth pop".
    if (end <= 0)
        return tag;
    return tag.left(end).toUpper() + tag.mid(end);
}

} // namespace

namespace Genre {

QString name(const QString &tag)
{
    if (const Entry *entry = find(tag))
        return QCoreApplication::translate("Velumora", entry->name);
    return capitalized(tag);
}

QString symbol(const std::optional<QString> &tag)
{
    if (tag)
        if (const Entry *entry = find(*tag))
            return QLatin1String(entry->symbol);
    return QLatin1String(fallbackSymbol);
}

QStringList tags()
{
    QStringList list;
    list.reserve(qsizetype(vocabulary.size()));
    for (const Entry &entry : vocabulary)
        list.append(QLatin1String(entry.tag));
    return list;
}

} // namespace Genre

QString subtitle(const Station &station)
{
    QStringList parts;
    if (auto tag = station.primaryTag())
        parts.append(Genre::name(*tag));
    // Tests presence, not value: a bitrate of 0 is shown too, and the codec is used only when
    // there is no bitrate.
    if (station.bitrate) {
        // The key keeps the printf form its translations are written for.
        QString rate = QCoreApplication::translate("Velumora", "%lld кбіт/с");
        // QString::arg() fills only numbered places such as %1, so this one is replaced as text:
        // 128 gives "128 кбіт/с" when the key has no translation.
        parts.append(rate.replace(QLatin1String("%lld"), QString::number(*station.bitrate)));
    } else if (station.codec) {
        parts.append(*station.codec);
    }
    const QString joined = parts.join(QStringLiteral(" \u00B7 "));
    // The flag stands before the joined parts with a plain space, not the dot. Alone it comes back
    // without a trailing space, and a station with no flag, tag, bitrate or codec gives an empty
    // text.
    if (auto flag = station.flag())
        return joined.isEmpty() ? *flag : *flag + u' ' + joined;
    return joined;
}
