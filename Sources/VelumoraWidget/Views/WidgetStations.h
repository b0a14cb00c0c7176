#pragma once

// The snapshot's stations as the widget lists them (rows in the medium size, tiles in the
// large), each with what marks it: the current one, and the current one while it connects or plays.

#include "VelumoraWidget/Link/PlayerEntry.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

class WidgetStations : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The widget's player owns its station list.")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        // image://widget/<name> for a picture of the program's, else empty (the generated tile).
        PictureRole,
        InitialRole,
        FirstColorRole,
        SecondColorRole,
        CurrentRole,
        ActiveRole,
        LabelRole,
        // The player the list belongs to, which each row's clicks go to.
        PlayerRole,
    };

    explicit WidgetStations(QObject *player) : QAbstractListModel(player), m_player(player) {}

    void setEntry(const PlayerEntry &entry);
    // Every row anew: the texts it gives are in another language.
    void retranslate();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QObject *m_player = nullptr;
    PlayerEntry m_entry;
};
