#pragma once

// The rows of the Keys settings: one per hot-key action in the actions' order, each with its
// title, what its field shows ("Натисніть клавіші…" while it records, its combination, or
// "Не задано"), whether it has a combination, whether it records, and whether the desktop refused
// its combination. Recording is the model's: one field at a time. Where the desktop offers no
// global combinations at all, `available` is false and no row is refused.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class AppModel;

class HotKeyRows : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Whether one of the fields records.
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // Whether this desktop offers global combinations; true while it is not known.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    enum Role { ActionRole = Qt::UserRole + 1, TitleRole, LabelRole, AssignedRole, RecordingRole, TakenRole };
    Q_ENUM(Role)

    explicit HotKeyRows(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] bool recording() const;
    [[nodiscard]] bool available() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // A click on the row's field: starts recording there, or ends the recording it has.
    Q_INVOKABLE void toggle(int row);
    // Ends any recording, keeping every combination.
    Q_INVOKABLE void stop();
    // The row's clear button: ends any recording, then takes the row's combination away.
    Q_INVOKABLE void clear(int row);
    // A key press while a field records (a Qt key, its modifiers and the native scan code);
    // false when none records, and the press is not the fields' then.
    Q_INVOKABLE bool press(int key, int modifiers, int scanCode);

Q_SIGNALS:
    void modelChanged();
    void recordingChanged();
    void availableChanged();

private:
    void refresh();

    FollowedModel m_model;
};
