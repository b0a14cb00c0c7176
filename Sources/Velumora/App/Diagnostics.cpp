/*
 * Runs a stream test when the command line asks for one and reports it as text and an exit status.
 * runIfRequested() passes the arguments to run(), which finds the option, reads its words, probes
 * the stream and prints the result. A status ends the process; no status means that no test ran,
 * and the caller carries on.
 */
#include "Velumora/App/Diagnostics.h"

#include "VelumoraCore/Station.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// The words that follow the first occurrence of an option, or none when it is absent.
std::optional<QStringList> wordsAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return std::nullopt;
    // An option in last place gives an empty list, which is different from none.
    return arguments.mid(at + 1);
}

} // namespace

void Diagnostics::runIfRequested()
{
    QTextStream out(stdout);
    if (const std::optional<int> status = run(QCoreApplication::arguments(), out)) {
        // std::exit does not destroy local objects, so the stream's text must be flushed first,
        // then the C buffer beneath it.
        out.flush();
        std::fflush(stdout);
        std::exit(*status);
    }
}

std::optional<int> Diagnostics::run(const QStringList &arguments, QTextStream &out)
{
    // The other self tests join this table in the order they are tried.
    if (const auto words = wordsAfter(arguments, QStringLiteral("--probe-stream")); words && !words->isEmpty()) {
        // An address that cannot be parsed runs no test, and the function ends with none, as if
        // the option were absent.
        if (const std::optional<QUrl> address = Station::parseAddress(words->first())) {
            // Word 0 is the address and word 1 the length: "--probe-stream ADDRESS 8" probes for 8
            // seconds, and without the 8 for 5.
            const double duration = seconds(*words, 1, 5);
            const StreamProbe::Result result = StreamProbe::run(*address, duration, 0);
            printProbe(result, address->toString(QUrl::FullyEncoded), out);
            return passes(result) ? 0 : 1;
        }
    }
    return std::nullopt;
}

bool Diagnostics::passes(const StreamProbe::Result &result)
{
    // Both conditions count: audio decoded before an error still fails.
    return result.decodedSeconds > 0 && !result.error;
}

double Diagnostics::seconds(const QStringList &words, qsizetype index, double fallback)
{
    if (index >= words.size())
        return fallback;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString &word = words.at(index);
    if (!decimal.match(word).hasMatch())
        return fallback;
    bool ok = false;
    const double value = word.toDouble(&ok); // the C locale, whatever the user's
    // A number too large for a double, such as 1e999, matches the pattern but fails here and gives
    // the fallback.
    return ok ? value : fallback;
}

void Diagnostics::printProbe(const StreamProbe::Result &result, const QString &label, QTextStream &out)
{
    out << (passes(result) ? "OK  " : "FAIL") << ' ' << label << '\n';
    if (!result.playlist.isEmpty()) {
        QStringList entries;
        for (const QUrl &entry : result.playlist)
            entries << entry.toString(QUrl::FullyEncoded);
        out << QStringLiteral("     playlist \u2192 ") << entries.join(QStringLiteral(", ")) << '\n';
    }
    // Shown only when the stream's address differs from the one tested. Both must be fully
    // encoded, or equal addresses could look different.
    if (result.url.toString(QUrl::FullyEncoded) != label)
        out << "     stream: " << result.url.toString(QUrl::FullyEncoded) << '\n';
    out << "     answer: " << result.answer.value_or(QStringLiteral("none"))
        << ", type: " << result.contentType.value_or(QStringLiteral("none"))
        << ", bitrate: " << (result.bitrate ? QString::number(*result.bitrate) : QStringLiteral("?"))
        << ", name: " << result.serverName.value_or(QStringLiteral("none")) << '\n';
    // Rounded to one decimal: 0.04 seconds prints as 0.0, yet still counts as decoded audio in
    // passes().
    out << "     format: " << result.format.value_or(QStringLiteral("unknown"))
        << ", decoded: " << QString::asprintf("%.1f", result.decodedSeconds) << " s\n";
    if (!result.titles.isEmpty())
        out << "     titles: " << result.titles.join(QStringLiteral(" | ")) << '\n';
    for (const QString &note : result.notes)
        out << "     note: " << note << '\n';
    if (result.error)
        out << "     error: " << *result.error << '\n';
}
