// A view model's hold on the model it follows: switching models moves every connection, and
// whichever of the two goes first leaves nothing behind that could reach the other.
#include "MainWindowFixture.h"

#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/ViewModels/DetailRoute.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/LibraryPageModel.h"
#include "Velumora/Model/ViewModels/LibraryRowsModel.h"
#include "Velumora/Model/ViewModels/MainViewModel.h"
#include "Velumora/Model/ViewModels/NowPlayingModel.h"
#include "Velumora/Model/ViewModels/PanelStationsModel.h"
#include "Velumora/Model/ViewModels/SidebarModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using MainWindowFixture::Harness;

// No Q_OBJECT is needed: a connection to a member function pointer asks only that the receiver be
// a QObject, and hit() is a plain method, not a declared slot.
struct Counter : QObject {
    void hit() { ++hits; }
    int hits = 0;
};

// Every signal the view models follow is a plain notification; these two stand for them all.
void notify(AppModel *model)
{
    // One signal comes from the library and one from the navigation, so a counter connected to
    // both gains 2 for a call, and a gain of 1 would mean that one of the connections was lost.
    Q_EMIT model->library()->treeChanged();
    Q_EMIT model->navigation()->selectionChanged();
}

// The order matters: connect() is given no model, so the connections belong to whichever model
// follow() set just before.
void follow(FollowedModel &followed, AppModel *model, Counter &counter)
{
    followed.follow(model);
    followed.connect({&StationLibrary::treeChanged, &Navigation::selectionChanged}, &counter, &Counter::hit);
}

TEST(FollowedModelTest, AnotherModelTakesEveryConnection)
{
    // Locals die in reverse order, so the hold goes first, then the counter, then the two models.
    Harness first, second;
    Counter counter;
    FollowedModel followed;
    follow(followed, first.model.get(), counter);
    notify(first.model.get());
    EXPECT_EQ(counter.hits, 2);

    // The counter runs 2, 2, 4: the first model's signals add nothing after the switch, and the
    // second's add 2.
    follow(followed, second.model.get(), counter);
    EXPECT_EQ(followed.get(), second.model.get());
    notify(first.model.get());
    EXPECT_EQ(counter.hits, 2) << "the model before is no longer heard";
    notify(second.model.get());
    EXPECT_EQ(counter.hits, 4);

    // There is no connect() after this call. The step from 4 to 6 therefore shows that the
    // existing connections were kept, neither dropped (4) nor doubled (8).
    EXPECT_FALSE(followed.follow(second.model.get())) << "the same model again changes nothing";
    notify(second.model.get());
    EXPECT_EQ(counter.hits, 6) << "and keeps one connection a signal";

    // Null is a real change here, because a model was followed until now, so the result is true
    // and the connections go with it.
    EXPECT_TRUE(followed.follow(nullptr));
    EXPECT_EQ(followed.get(), nullptr);
    notify(second.model.get());
    EXPECT_EQ(counter.hits, 6);
}

TEST(FollowedModelTest, AModelDestroyedFirstReadsAsNone)
{
    Counter counter;
    FollowedModel followed;
    // Held by pointer so that the model can be destroyed while the hold and the counter still
    // live.
    auto first = std::make_unique<Harness>();
    follow(followed, first->model.get(), counter);
    first.reset();
    EXPECT_EQ(followed.get(), nullptr);
    EXPECT_FALSE(followed) << "a destroyed model is no model";
    EXPECT_FALSE(followed.follow(nullptr)) << "none is already what is followed";

    Harness second;
    EXPECT_TRUE(followed.follow(second.model.get()));
    // Only one signal is connected this time, so the single emission below must bring the count
    // from 0 to exactly 1.
    followed.connect({&StationLibrary::treeChanged}, &counter, &Counter::hit);
    Q_EMIT second.model->library()->treeChanged();
    EXPECT_EQ(counter.hits, 1);
}

TEST(FollowedModelTest, GoneFirstItLeavesTheModelNoConnection)
{
    // The model and the counter are declared outside the inner block, so the hold is the only one
    // of the three that is gone when the signals are sent.
    Harness h;
    Counter counter;
    {
        FollowedModel followed;
        follow(followed, h.model.get(), counter);
    }
    notify(h.model.get());
    EXPECT_EQ(counter.hits, 0) << "the receiver outlives the hold and hears nothing more";
}

// The same two cases through each view model that follows the model.
template <typename ViewModel>
class FollowingViewModel : public testing::Test {};

using ViewModels = testing::Types<DetailRoute, EventLogModel, LibraryPageModel, LibraryRowsModel, MainViewModel, MenuCommands,
                                  NowPlayingModel, PanelStationsModel, SidebarModel>;
// The tests below are compiled once for each type in the list. A type added there must be default
// constructible and offer setModel(), model() and the modelChanged signal.
TYPED_TEST_SUITE(FollowingViewModel, ViewModels);

TYPED_TEST(FollowingViewModel, SurvivesItsModelAndTakesTheNextOne)
{
    TypeParam view;
    auto first = std::make_unique<Harness>();
    view.setModel(first->model.get());
    first.reset();
    EXPECT_EQ(view.model(), nullptr);

    Harness second;
    // The spy starts after the first model is gone, so the count of 1 belongs to taking the second
    // model alone.
    QSignalSpy modelChanged(&view, &TypeParam::modelChanged);
    view.setModel(second.model.get());
    EXPECT_EQ(view.model(), second.model.get());
    EXPECT_EQ(modelChanged.count(), 1);
    // Nothing is asserted about these calls: they drive the view model's handlers with a search, a
    // selection and the bare signals, and the test passes if they run through.
    second.model->navigation()->setSearchText(QStringLiteral("джаз"));
    second.model->navigation()->setSelection(SidebarItem::history);
    notify(second.model.get());
}

TYPED_TEST(FollowingViewModel, GoneFirstLeavesTheModelFree)
{
    Harness h;
    {
        TypeParam view;
        view.setModel(h.model.get());
    }
    // Heard by a destroyed view model, these would touch freed memory (the sanitizer build sees it).
    h.model->navigation()->setSearchText(QStringLiteral("джаз"));
    h.model->navigation()->setSelection(SidebarItem::history);
    notify(h.model.get());
    // The navigation must still hold its own state once its follower is gone.
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::history));
}

} // namespace
