// The forms' labels, which the arrow keys move to when they show a value. A
// dimmed one must take the focus too, which GTK gives no insensitive widget:
// to GTK it stays sensitive, the style sheet draws it dimmed, and screen
// readers are told it is not enabled, as the toolkit's own state for it says.

#include <gtk/gtk-a11y.h>

#include "toolkit/gtk/Internal.h"

namespace quarzel::gtk {

namespace {

constexpr char kDimmedClass[] = "quarzel-dimmed";

bool IsDimmed(GtkWidget* widget) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), kDimmedClass);
}

AtkStateSet* (*labelStates)(AtkObject*) = nullptr;

AtkStateSet* StatesOfALabel(AtkObject* accessible) {
  AtkStateSet* states = labelStates(accessible);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (widget && IsDimmed(widget)) {
    atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_remove_state(states, ATK_STATE_ENABLED);
  }
  return states;
}

// A type derived from `parent` with the same sizes, its class set up by `setUp`.
GType Derived(GType parent, const char* name, GClassInitFunc setUp) {
  GTypeQuery query;
  g_type_query(parent, &query);
  return g_type_register_static_simple(parent, name, query.class_size, setUp, query.instance_size,
                                       nullptr, GTypeFlags(0));
}

void SetUpLabelAccessible(gpointer atkClass, gpointer) {
  labelStates = ATK_OBJECT_CLASS(atkClass)->ref_state_set;
  ATK_OBJECT_CLASS(atkClass)->ref_state_set = StatesOfALabel;
}

// GTK's labels take the focus only where their text can be selected; ours,
// whose text cannot, take it as any focusable widget does.
void TakeFocus(GtkWidget* label) {
  GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_WIDGET))->grab_focus(label);
}

void SetUpLabel(gpointer widgetClass, gpointer) {
  GTK_WIDGET_CLASS(widgetClass)->grab_focus = TakeFocus;
  static const GType accessible =
      Derived(GTK_TYPE_LABEL_ACCESSIBLE, "QuarzelLabelAccessible", SetUpLabelAccessible);
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass), accessible);
}

GType LabelType() {
  static const GType type = Derived(GTK_TYPE_LABEL, "QuarzelLabel", SetUpLabel);
  return type;
}

}  // namespace

GtkWidget* NewLabel() { return GTK_WIDGET(g_object_new(LabelType(), nullptr)); }

void SetDimmed(GtkWidget* label, bool dimmed, bool standalone) {
  if (IsDimmed(label) == dimmed) return;
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  if (dimmed) {
    gtk_style_context_add_class(style, kDimmedClass);
  } else {
    gtk_style_context_remove_class(style, kDimmedClass);
  }
  AtkObject* accessible = gtk_widget_get_accessible(label);
  atk_object_notify_state_change(accessible, ATK_STATE_SENSITIVE, !dimmed);
  atk_object_notify_state_change(accessible, ATK_STATE_ENABLED, !dimmed);
  // Orca speaks neither a label's enabled state nor its description. A
  // dimmed text that is no caption and no value (the window's L3 rows) is
  // static text, whose description it does speak: "dimmed". A dimmed value
  // stays the label its caption labels; Orca reads it without the word.
  if (!standalone) return;
  atk_object_set_role(accessible, dimmed ? ATK_ROLE_STATIC : ATK_ROLE_LABEL);
  atk_object_set_description(accessible, dimmed ? "dimmed" : "");
}

}  // namespace quarzel::gtk
