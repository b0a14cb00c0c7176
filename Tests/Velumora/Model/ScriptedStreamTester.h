#pragma once

// A stream tester whose tests end when the test says so: it records each address asked for and
// answers a run with the outcome given, unless that run was dropped.

#include "Velumora/Model/Ports/StreamTester.h"

#include <QList>
#include <QUrl>

#include <memory>

class ScriptedStreamTester final : public StreamTester {
public:
    struct Started {
        QUrl url;
        double seconds = 0;
        Done done;
        std::shared_ptr<bool> dropped;
    };

    std::unique_ptr<Run> start(const QUrl &url, double seconds, Done done) override
    {
        auto run = std::make_unique<ScriptedRun>();
        started.append({url, seconds, std::move(done), run->dropped});
        return run;
    }

    // Ends the run started `index`-th with the outcome; false when that run was dropped.
    bool finish(qsizetype index, const Outcome &outcome)
    {
        const Started &run = started.at(index);
        if (*run.dropped)
            return false;
        run.done(outcome);
        return true;
    }
    [[nodiscard]] bool isDropped(qsizetype index) const { return *started.at(index).dropped; }

    QList<Started> started;

private:
    struct ScriptedRun final : Run {
        ~ScriptedRun() override { *dropped = true; }
        std::shared_ptr<bool> dropped = std::make_shared<bool>(false);
    };
};
