// The select field's list in the real toolkit on a display (run under xvfb-run): opening it
// with 500 clients, and one keystroke's re-filter, each up to the painted frame. CPU time is
// the figure; wall time includes waiting for the display's next frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/qd_floating_select_field.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

std::vector<QDSelectOption> clientOptions(int count) {
    std::vector<QDSelectOption> options{{std::nullopt, "No client"}};
    for (int i = 1; i < count; ++i) {
        options.push_back({"group-" + std::to_string(i), "Client Family " + std::to_string(i)});
    }
    return options;
}

// Runs the main loop until the widget's window has painted a frame after this call.
void waitForPaintedFrame(Gtk::Widget& widget) {
    bool painted = false;
    auto* clock = gtk_widget_get_frame_clock(widget.gobj());
    const gulong handler = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    widget.queue_draw();
    test::runMainContextUntil([&] { return painted; });
    g_signal_handler_disconnect(clock, handler);
}

class SelectFieldOnScreen {
  public:
    explicit SelectFieldOnScreen(int optionCount) {
        BrandResources::installStyleSheet();
        window_.set_default_size(420, 600);
        box_.set_valign(Gtk::Align::END);
        box_.append(field_);
        window_.set_child(box_);
        field_.setOptions(clientOptions(optionCount), std::nullopt, false);
        window_.present();
        test::runMainContextUntil([&] { return field_.get_width() > 0; });
    }

    void open() {
        field_.togglePopover();
        test::runMainContextUntil(
            [&] { return field_.listController() && field_.listController()->get_height() > 0; });
        waitForPaintedFrame(*field_.listController());
    }

    void close() {
        field_.togglePopover();
        test::runMainContextUntil([&] { return !field_.isOpen(); });
        test::drainMainContext();
    }

    void type(const std::string& search, bool paint = true) {
        field_.listController()->searchField().set_text(search);
        if (paint) waitForPaintedFrame(*field_.listController());
    }

    void repaint() { waitForPaintedFrame(*field_.listController()); }

  private:
    // Before the widgets below are built.
    const bool gtkReady_ = (test::ensureGtk(), true);
    Gtk::Window window_;
    Gtk::Box box_{Gtk::Orientation::VERTICAL};
    QDFloatingSelectField field_{"Client", true, "Search clients"};
};

void BM_SelectFieldOpenList(benchmark::State& state) {
    SelectFieldOnScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.open();
        state.PauseTiming();
        screen.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectFieldOpenList)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SelectFieldKeystroke(benchmark::State& state) {
    SelectFieldOnScreen screen(static_cast<int>(state.range(0)));
    screen.open();
    // "family 1" keeps 111 of 500 rows, "family 12" 11: the list changes on every key.
    const std::string searches[] = {"family 1", "family 12"};
    std::size_t i = 0;
    for (auto _ : state) screen.type(searches[i++ % 2]);
}
BENCHMARK(BM_SelectFieldKeystroke)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(60);

// The keystroke's own work before the frame: filtering and handing the rows to the list.
void BM_SelectFieldKeystrokeHandler(benchmark::State& state) {
    SelectFieldOnScreen screen(static_cast<int>(state.range(0)));
    screen.open();
    const std::string searches[] = {"family 1", "family 12"};
    std::size_t i = 0;
    for (auto _ : state) {
        screen.type(searches[i++ % 2], false);
        state.PauseTiming();
        screen.repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectFieldKeystrokeHandler)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(60);

// The floor: repainting the open list with nothing changed.
void BM_SelectFieldRepaintOnly(benchmark::State& state) {
    SelectFieldOnScreen screen(static_cast<int>(state.range(0)));
    screen.open();
    for (auto _ : state) screen.repaint();
}
BENCHMARK(BM_SelectFieldRepaintOnly)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace quendra
