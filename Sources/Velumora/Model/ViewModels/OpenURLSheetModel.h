#pragma once

// The open-URL sheet's view of the model: what the user typed, whether it reads as a stream
// address, and the two ways on from it: playing it at once as a temporary station, or handing it
// to the station editor as a new station.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Station.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <optional>

class AppModel;

class OpenURLSheetModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The text reads as a stream address.
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY textChanged)

public:
    explicit OpenURLSheetModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool canOpen() const { return address(m_text).has_value(); }

    // The typed text as a stream address: trimmed, "http://" in front when it holds no "://"
    // anywhere, taken only when it parses, the stream key accepts it and its host has a dot.
    [[nodiscard]] static std::optional<QUrl> address(const QString &text);
    // The station an address plays as without joining the library: "url:" and its stream key,
    // named after its host.
    [[nodiscard]] static Station temporaryStation(const QUrl &url);

    // Plays the address; false (and nothing played) when the text is no address.
    Q_INVOKABLE bool play();
    // Opens the station editor on a new station of the address (the editor replaces this sheet).
    Q_INVOKABLE void saveAsStation();

Q_SIGNALS:
    void modelChanged();
    void textChanged();

private:
    FollowedModel m_model;
    QString m_text;
};
