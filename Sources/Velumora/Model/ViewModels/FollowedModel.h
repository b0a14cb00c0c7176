#pragma once

// The model a view model reads, with its connections to that model's signals. Following another
// model drops the connections to the one before; a model destroyed first reads as none and leaves
// no connection behind, and so does the view model when it goes first. It reads like the pointer
// it replaces:
//
//     if (!m_model.follow(model))
//         return;
//     m_model.connect({&AppModel::libraryChanged, &AppModel::stateChanged}, this, &Rows::refresh);
//     refresh();
//     Q_EMIT modelChanged();

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <initializer_list>

class AppModel;

class FollowedModel {
public:
    using Signal = void (AppModel::*)();

    FollowedModel() = default;
    FollowedModel(const FollowedModel &) = delete;
    FollowedModel &operator=(const FollowedModel &) = delete;
    ~FollowedModel();

    [[nodiscard]] AppModel *get() const;
    [[nodiscard]] AppModel *operator->() const { return get(); }
    operator AppModel *() const { return get(); }

    // Makes `model` (or none) the one followed and drops every connection to the one before; false,
    // with nothing changed, when it already is the one followed.
    bool follow(AppModel *model);

    // Calls `slot` of `receiver` at each of these signals of the model followed (none: nothing),
    // until another one is followed.
    template <typename Receiver, typename Slot>
    void connect(std::initializer_list<Signal> signals, const Receiver *receiver, Slot slot)
    {
        connect(QList<Signal>(signals), receiver, slot);
    }
    template <typename Receiver, typename Slot>
    void connect(const QList<Signal> &signals, const Receiver *receiver, Slot slot)
    {
        if (AppModel *model = get())
            for (const Signal signal : signals)
                m_connections.append(QObject::connect(model, signal, receiver, slot));
    }

private:
    void drop();

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};
