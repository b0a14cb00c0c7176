#pragma once

// The station editor's live check of a stream address: it tries the address for real (off the
// main thread), decoding two seconds of audio, and holds the outcome: the stream's format and bit
// rate, or why it gave no sound. A successful check also hands the name the server announces to
// its caller.
//
// A result belongs to the address it checked: a new check or reset() drops the check under way
// (cancelling its probe), whose late result then changes nothing; so does closing the sheet,
// which destroys the check.

#include "Velumora/Model/Ports/StreamTester.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class StreamCheck final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each station editor makes its own.")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The outcome's text: the format for ok (may be empty), the reason for failed.
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    // The states by name, for QML (which reaches no lower-case enumerator).
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY stateChanged)
    Q_PROPERTY(bool isOk READ isOk NOTIFY stateChanged)
    Q_PROPERTY(bool isFailed READ isFailed NOTIFY stateChanged)

public:
    enum class State { ok, failed, idle, running };
    Q_ENUM(State)

    // The seconds of audio a check decodes.
    static constexpr double seconds = 2.0;

    // The name the server announces, trimmed; none when it sent none or only blanks.
    using Found = std::function<void(const std::optional<QString> &name)>;

    struct Verdict {
        State state = State::idle;
        QString text;
        std::optional<QString> name; // for ok only
        bool operator==(const Verdict &) const = default;
    };

    explicit StreamCheck(std::shared_ptr<StreamTester> tester, QObject *parent = nullptr);
    ~StreamCheck() override;

    // Tests from now on go through this tester (none: the one that hears nothing); a check under
    // way is dropped.
    void setTester(std::shared_ptr<StreamTester> tester);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool isRunning() const { return m_state == State::running; }
    [[nodiscard]] bool isOk() const { return m_state == State::ok; }
    [[nodiscard]] bool isFailed() const { return m_state == State::failed; }

    // Without an address nothing changes. Otherwise the state is running until the test ends;
    // `found` runs on this thread when it ends in ok. A check under way is dropped first.
    void run(const std::optional<QUrl> &url, Found found);
    // Back to idle, dropping a check under way.
    void reset();

    // What a test's outcome means: no audio, or an error, fails; else ok with the format and the
    // bit rate joined by " · ".
    [[nodiscard]] static Verdict judge(const StreamTester::Outcome &outcome);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state, const QString &text = {});

    std::shared_ptr<StreamTester> m_tester;
    State m_state = State::idle;
    QString m_text;
    std::unique_ptr<StreamTester::Run> m_run; // the one check under way
};
