#pragma once

// What the Last.fm row of the Tracks settings shows of the model's Last.fm account, as plain
// values QML binds to: the face for where the connection stands (the note of a build without
// Last.fm, the connect row, the connect row with what went wrong, the wait for the browser, the
// account with its switch), the user name, the failure in the interface's language, the
// scrobbling switch and the tracks that wait. The buttons are the account's own steps.
//
//     LastFMRowModel { id: lastfm; model: root.model }
//     Button { visible: lastfm.face === LastFMRowModel.Disconnected; onClicked: lastfm.connect() }

#include "Velumora/Model/Ports/LastFMAccount.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppModel;

class LastFMRowModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Face face READ face NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool isScrobbling READ isScrobbling WRITE setIsScrobbling NOTIFY changed)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY changed)

public:
    // The row's faces: the connect row shows for disconnected and failed (failed adds the failure
    // under it).
    enum Face { Unavailable, Disconnected, Failed, Connecting, Connected };
    Q_ENUM(Face)

    explicit LastFMRowModel(QObject *parent = nullptr);
    ~LastFMRowModel() override;

    [[nodiscard]] static Face faceOf(LastFMAccount::StateCase state);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] Face face() const;
    [[nodiscard]] QString userName() const;
    // The failure's fixed text in the interface's language; empty unless failed.
    [[nodiscard]] QString failure() const;
    [[nodiscard]] bool isScrobbling() const;
    void setIsScrobbling(bool on);
    [[nodiscard]] int waitingCount() const;

    Q_INVOKABLE void connect();
    Q_INVOKABLE void cancelConnect();
    Q_INVOKABLE void disconnect();

Q_SIGNALS:
    void modelChanged();
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] LastFMAccount &account() const;
    void follow(LastFMAccount *account);

    FollowedModel m_model;
    // What stands in without a model, or for a model without Last.fm.
    std::unique_ptr<LastFMAccount> m_none;
    QPointer<LastFMAccount> m_account;
    QList<QMetaObject::Connection> m_connections;
};
