#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/qd_floating_field_frame.hpp"
#include "app/widgets/qd_select_popover_controller.hpp"
#include "core/widgets/qd_select_field_state.hpp"

namespace quendra {

// A select field in the floating fields' look: the label always floats, the box shows the
// current choice, and a click opens the options in a popover above the box (below when
// there is no room), with a search box when `searchable`. Options may arrive while the
// list shows; it follows them.
class QDFloatingSelectField : public Gtk::Box {
  public:
    QDFloatingSelectField(const std::string& label, bool searchable,
                          const std::string& searchPlaceholder);
    ~QDFloatingSelectField() override;

    // A given id becomes the choice; otherwise `preserveSelection` keeps a choice the new
    // options still hold (ignoring case) or moves it to the first option, and without it
    // the first option is chosen. Raises no callback.
    void setOptions(std::vector<QDSelectOption> options, std::optional<std::string> selectedId,
                    bool preserveSelection);
    // Raises no callback.
    void select(std::optional<std::string> id);
    void setLoading(bool loading);

    const std::optional<std::string>& selectedId() const { return state_.selectedId(); }
    const std::vector<QDSelectOption>& options() const { return state_.options(); }
    bool isLoading() const { return state_.isLoading(); }
    std::string valueText() const { return valueLabel_.get_text(); }
    bool isOpen() const { return isOpen_; }
    // Opens the list, or closes it when it shows.
    void togglePopover();

    QDFloatingFieldFrame& frame() { return frame_; }
    Gtk::Button& hitButton() { return hitButton_; }
    Gtk::Popover& popover() { return popover_; }
    // The open list; none while closed.
    QDSelectPopoverController* listController() { return listController_.get(); }

    // The user picked an option.
    std::function<void(const std::optional<std::string>&)> onSelectionChanged;
    // The list is about to open; the owner may start fetching options here.
    std::function<void()> onWillOpen;

  protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    void refresh();
    void applyOpenStyle();
    void optionChosen(const QDSelectOption& option);
    void popoverClosed();

    const std::string label_;
    const bool searchable_;
    const std::string searchPlaceholder_;
    QDSelectFieldState state_;
    QDFloatingFieldFrame frame_;
    Gtk::Button hitButton_;
    Gtk::Box hitContent_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label valueLabel_;
    Gtk::Image chevronView_;
    Gtk::Popover popover_;
    std::unique_ptr<QDSelectPopoverController> listController_;
    bool isOpen_ = false;
    AppearanceObserver appearance_;
};

}  // namespace quendra
