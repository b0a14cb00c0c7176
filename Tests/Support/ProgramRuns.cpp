/*
 * Starts programs from the build folder and keeps every PeerProcess until stopAndCheck has
 * searched its output for QML faults.
 */
#include "Support/ProgramRuns.h"

#include "Support/QmlFaults.h"

#include <gtest/gtest.h>

PeerProcess *ProgramRuns::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                                const QString &label)
{
    // Held by pointer, so the address returned here stays valid while the vector grows, until
    // stopAndCheck clears it.
    PeerProcess &process = *m_programs.emplace_back(std::make_unique<PeerProcess>(label));
    PeerProcess::Options options;
    options.environment = environment;
    return process.start(QStringLiteral(VELUMORA_BINARY_DIR "/") + program, arguments, options) ? &process : nullptr;
}

void ProgramRuns::stopAndCheck()
{
    for (const auto &program : m_programs) {
        // Stopped first, so that the log read next includes what the program printed while ending.
        program->stop();
        const QStringList faults = QmlFaults::in(QString::fromUtf8(program->output()));
        EXPECT_TRUE(faults.isEmpty()) << program->label().toStdString() << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
    m_programs.clear();
}
