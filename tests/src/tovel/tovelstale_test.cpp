// Work queued for a view that changed before the work ran: an interface switch asked for before the
// box re-pointed its views at another container, and a refresh of the audio view queued before
// its buffer~ went away. Neither may touch what the view showed when the work was queued.
#include "ZenkGuiInterface.h"
#include "maxrixaglue.h"
#include "tovelfixture.h"

using namespace toveltest;

namespace {

std::string tableOf(ZenkEditor *v) { return static_cast<_zenk_guiInterface *>(v->getInterface())->name; }

RixaTrackSt *firstTrack(tovel_st *x) { return rixaContainer_getTrackByIndex(tovel_container(x), 0, 0); }

}  // namespace

// A toolbar press queues the switch; a "refer" before it runs re-points the view in place at the
// other container's track. The switch, asked for the old track, is dropped: building the new
// editor on the old track would leave the view on a track the box no longer holds.
TEST_F(TovelTest, InterfaceSwitchAskedBeforeAReferIsDropped) {
  tovel_st *other = box("@name staleB");
  send(other, "addtrack u 64 1 1");
  tovel_st *x = box("@name staleA");
  send(x, "addtrack t 64 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  ZenkEditor *v = viewAt(x, 0);
  const std::string before = tableOf(v);
  ASSERT_NE(before, "matrix");
  x->bridge->changeEditorInterface(v->getComponent(), v->object, v->data, "matrix", before);
  t_atom name = hosttest::symAtom("staleB");
  object_method_typed(ob(x), gensym("refer"), 1, &name, nullptr);
  hosttest::runMainQueue();
  ASSERT_EQ(editor(x).getNumViews(), 1);
  EXPECT_EQ(viewAt(x, 0)->object, firstTrack(other)) << "the view shows the container referred to";
  EXPECT_EQ(tableOf(viewAt(x, 0)), before) << "the stale switch was dropped";
  // The switch asked for now is made.
  v = viewAt(x, 0);
  x->bridge->changeEditorInterface(v->getComponent(), v->object, v->data, "matrix", before);
  hosttest::runMainQueue();
  EXPECT_EQ(tableOf(viewAt(x, 0)), "matrix");
  EXPECT_EQ(viewAt(x, 0)->object, firstTrack(other));
}

// The audio view's refresh is queued, then its buffer~ is freed: the refresh runs before the box
// hears that the buffer went, and must not enter the freed buffer.
TEST_F(TovelTest, QueuedRefreshNeverReadsAFreedBuffer) {
  tovel_st *x = box("@name staleBuf");
  for (const char *interface : {"buffer_multiwave", "buffer_wave", "buffer_matrix"}) {
    SCOPED_TRACE(interface);
    t_buffer *shown = audio("staleBuf");
    ASSERT_NE(shown, nullptr);
    hosttest::runMainQueue();
    ASSERT_EQ(x->audioBuffer, shown);
    ASSERT_EQ(editor(x).getNumViews(), 1);
    ZenkEditor *v = viewAt(x, 0);
    if (tableOf(v) != interface) {
      x->bridge->changeEditorInterface(v->getComponent(), v->object, v->data, interface, tableOf(v));
      hosttest::runMainQueue();
    }
    ASSERT_EQ(tableOf(viewAt(x, 0)), interface);
    tovel_set_view_changed(x, 0, TOVEL_CHANGE_OTHER);
    qelem_set(x->refreshTask);
    object_free(&shown->b_obj);
    hosttest::runMainQueue();
    EXPECT_EQ(editor(x).getNumViews(), 0) << "the audio view goes with its buffer";
  }
}
