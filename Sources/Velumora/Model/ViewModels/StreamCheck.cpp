#include "Velumora/Model/ViewModels/StreamCheck.h"

#include <QCoreApplication>
#include <QStringList>

StreamCheck::StreamCheck(std::shared_ptr<StreamTester> tester, QObject *parent) : QObject(parent)
{
    setTester(std::move(tester));
}

void StreamCheck::setTester(std::shared_ptr<StreamTester> tester)
{
    m_run.reset();
    if (m_state == State::running)
        setState(State::idle);
    m_tester = tester ? std::move(tester) : std::make_shared<StreamTester>();
}

// The run goes first: its probe is cancelled and its thread joined before the state it would
// have written.
StreamCheck::~StreamCheck()
{
    m_run.reset();
}

void StreamCheck::run(const std::optional<QUrl> &url, Found found)
{
    if (!url)
        return;
    m_run.reset();
    setState(State::running);
    // Only the newest run answers: an older one was dropped, and its answer with it. A finished
    // run is kept (it is not destroyed from inside its own answer) until the next one or reset.
    m_run = m_tester->start(*url, seconds, [this, found = std::move(found)](const StreamTester::Outcome &outcome) {
        const Verdict verdict = judge(outcome);
        setState(verdict.state, verdict.text);
        if (verdict.state == State::ok && found)
            found(verdict.name);
    });
}

void StreamCheck::reset()
{
    m_run.reset();
    setState(State::idle);
}

StreamCheck::Verdict StreamCheck::judge(const StreamTester::Outcome &outcome)
{
    Verdict verdict;
    if (outcome.decodedSeconds <= 0) {
        verdict.state = State::failed;
        verdict.text = outcome.error.value_or(QCoreApplication::translate("Velumora", "За адресою немає звуку"));
        return verdict;
    }
    if (outcome.error) {
        verdict.state = State::failed;
        verdict.text = *outcome.error;
        return verdict;
    }
    QStringList parts;
    if (outcome.format)
        parts.append(*outcome.format);
    if (outcome.bitrate) {
        // The key keeps the printf form its translations are written for.
        QString rate = QCoreApplication::translate("Velumora", "%lld кбіт/с");
        parts.append(rate.replace(QLatin1String("%lld"), QString::number(*outcome.bitrate)));
    }
    verdict.state = State::ok;
    verdict.text = parts.join(QStringLiteral(" \u00B7 "));
    const QString name = outcome.serverName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        verdict.name = name;
    return verdict;
}

void StreamCheck::setState(State state, const QString &text)
{
    if (m_state == state && m_text == text)
        return;
    m_state = state;
    m_text = text;
    Q_EMIT stateChanged();
}
