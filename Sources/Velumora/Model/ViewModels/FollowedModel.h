#pragma once

// The model a view model reads, with its connections to that model's signals. Following another
// model drops the connections to the one before; a model destroyed first reads as none and leaves
// no connection behind, and so does the view model when it goes first. It reads like the pointer
// it replaces:
//
//     if (!m_model.follow(model))
//         return;
//     m_model.connect({&StationLibrary::treeChanged, &Player::stateChanged}, this, &Rows::refresh);
//     refresh();
//     Q_EMIT modelChanged();

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <type_traits>

class AppModel;

class FollowedModel {
public:
    // A signal of the model or of one of its parts (AppModel::part names them).
    class Signal {
    public:
        template <typename Part>
        Signal(void (Part::*signal)())
            : m_connect([signal](auto *model, const QObject *receiver, std::function<void()> call) {
                  return QObject::connect(model->template part<Part>(), signal, receiver, std::move(call));
              })
        {
        }
        QMetaObject::Connection connect(AppModel *model, const QObject *receiver, std::function<void()> call) const
        {
            return m_connect(model, receiver, std::move(call));
        }

    private:
        std::function<QMetaObject::Connection(AppModel *, const QObject *, std::function<void()>)> m_connect;
    };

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
        AppModel *model = get();
        if (!model)
            return;
        for (const Signal &signal : signals) {
            if constexpr (std::is_member_function_pointer_v<Slot>)
                m_connections.append(
                    signal.connect(model, receiver, [object = const_cast<Receiver *>(receiver), slot] { (object->*slot)(); }));
            else
                m_connections.append(signal.connect(model, receiver, [slot] { slot(); }));
        }
    }

private:
    void drop();

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};
