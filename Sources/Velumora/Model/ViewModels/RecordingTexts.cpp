/*
 * Formats recordings for display: lengths, sizes, paths and lines of text. The functions keep no
 * state and take their values as arguments, apart from the home folder and the application's
 * translations, which are looked up at each call. The subtitle is built from two of the others,
 * fileSize and homeAbbreviated.
 */
#include "Velumora/Model/ViewModels/RecordingTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace RecordingTexts {

QString duration(double seconds)
{
    // Infinity reads "0:00" as well. Finite values are capped at 1e12 below, because converting a
    // double beyond the range of qint64 is undefined.
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // Rounded first: the pattern follows the whole seconds shown.
    const qint64 whole = qint64(std::min(std::round(seconds), 1e12));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (whole < 3600)
        return QString::number(whole / 60) + QLatin1Char(':') + two(whole % 60);
    // For example, 3725 s gives 1 hour, then 125 / 60 = 2 minutes and 5 seconds: "1:02:05".
    return QString::number(whole / 3600) + QLatin1Char(':') + two(whole % 3600 / 60) + QLatin1Char(':') + two(whole % 60);
}

QString fileSize(qint64 bytes, const QLocale &locale)
{
    // Every language but Ukrainian gets the English units, while the digits still follow the given
    // locale.
    const bool english = locale.language() != QLocale::Ukrainian;
    if (bytes < 1000)
        return english ? QStringLiteral("%1 bytes").arg(bytes) : QStringLiteral("%1 байт").arg(bytes);
    static const char *const english_units[] = {"KB", "MB", "GB", "TB"};
    static const char *const ukrainian_units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1000;
    int unit = 0;
    // The limit is 999.5, not 1000, so that rounding never shows "1000 KB": 999499 bytes read "999
    // KB", and 999500 become 0.9995 and read "1 MB". The bound on unit keeps it inside the four
    // names.
    while (value >= 999.5 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    // Whole kilobytes, one decimal for megabytes, two beyond, as a file manager shows them.
    const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    QString number = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        // Only fractions are trimmed: "1.50" becomes "1.5" and "2.00" becomes "2". Without the
        // test on decimals, 500 KB would lose its zeros too.
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QString::fromUtf8(english ? english_units[unit] : ukrainian_units[unit]);
}

QString badge(const QString &path)
{
    return QFileInfo(path).suffix().toUpper();
}

QString secondLine(const RecordedTrack &track)
{
    if (!track.title)
        return QCoreApplication::translate("Velumora", "Запис ефіру");
    QStringList parts;
    if (track.artist)
        parts.append(*track.artist);
    parts.append(track.stationName);
    return parts.join(QStringLiteral(" · "));
}

QString homeAbbreviated(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps a sibling folder out: with the home "/home/ann", the path "/home/anna/x"
    // stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString subtitle(const QList<RecordedTrack> &tracks, const QString &folder, const QLocale &locale)
{
    if (tracks.isEmpty())
        return homeAbbreviated(folder);
    // A negative size counts as zero, so it can't lower the total of the others.
    qint64 total = 0;
    for (const RecordedTrack &track : tracks)
        total += std::max<qint64>(0, track.bytes);
    return QCoreApplication::translate("Velumora", "%n записів", nullptr, int(tracks.size())) + QStringLiteral(" · ") + fileSize(total, locale);
}

} // namespace RecordingTexts
