// The least a GTK 3 program does to show a window like Quarzel's main window:
// a fixed-size window titled "Bare" with a fixed layout of N labels (default
// 60, about as many controls as the main window has), as the floor of what
// showing any such window costs, for the start-up benchmark. It ends when the
// window is closed.
//
//   bare-gtk-window [N]
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const int labels = argc > 1 ? std::atoi(argv[1]) : 60;
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), 306, 136);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 294, 479);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  for (int label = 0; label < labels; ++label) {
    gtk_fixed_put(GTK_FIXED(fixed), gtk_label_new("A label"), 4 + label % 3 * 95,
                  4 + label / 3 * 20);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
