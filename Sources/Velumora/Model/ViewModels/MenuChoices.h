#pragma once

// The entries of a menu of choices over the model, in menu order: titles, dividers, which one is
// checked and which are enabled. Each kind of menu says what its entries are for the model as it
// is now and what choosing one does; the list follows the model, entry by entry where only
// titles and marks change. QML shows it through ChoiceMenu.
//
//     ChoiceMenu { choices: SleepTimerChoices { model: root.model } }

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppModel;

class MenuChoices : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    QML_UNCREATABLE("a base of the choice menus")
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The title of the checked entry, as a picker shows the current choice; empty for none.
    Q_PROPERTY(QString checkedTitle READ checkedTitle NOTIFY checkedTitleChanged)
    // The row of the checked entry, where a list of the choices opens; -1 for none.
    Q_PROPERTY(int checkedRow READ checkedRow NOTIFY checkedTitleChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, TagRole, IsSeparatorRole, EnabledRole, CheckableRole, CheckedRole, SymbolRole };
    Q_ENUM(Role)

    struct Choice {
        QString title;
        // What choosing it hands back to the model.
        QVariant tag;
        bool isSeparator = false;
        bool enabled = true;
        // A picker's entry: shows whether it is the current choice.
        bool checkable = false;
        bool checked = false;
        QString symbol;
        bool operator==(const Choice &) const = default;

        [[nodiscard]] static Choice item(const QString &title, const QVariant &tag)
        {
            Choice choice;
            choice.title = title;
            choice.tag = tag;
            return choice;
        }
        [[nodiscard]] static Choice divider()
        {
            Choice choice;
            choice.isSeparator = true;
            return choice;
        }
    };

    explicit MenuChoices(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QList<Choice> &choices() const { return m_choices; }
    [[nodiscard]] int count() const { return int(m_choices.size()); }
    [[nodiscard]] QString checkedTitle() const;
    [[nodiscard]] int checkedRow() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Chooses the entry of that row when it is enabled and no divider, as soon as the event loop
    // is back.
    Q_INVOKABLE void choose(int row);
    // Whether choose() would take that row: an enabled entry, no divider.
    Q_INVOKABLE [[nodiscard]] bool isChoosable(int row) const;

Q_SIGNALS:
    void modelChanged();
    void countChanged();
    void checkedTitleChanged();

protected:
    // The entries for the model as it is now.
    [[nodiscard]] virtual QList<Choice> build(const AppModel &model) const = 0;
    // Carries out the entry with that tag.
    virtual void take(AppModel &model, const QVariant &tag) = 0;
    // The model's changes that alter the entries.
    [[nodiscard]] virtual QList<FollowedModel::Signal> watched() const = 0;
    void refresh();

private:
    // Takes the entries, announcing them as narrowly as they changed.
    void update(const QList<Choice> &next);

    FollowedModel m_model;
    QList<Choice> m_choices;
};
