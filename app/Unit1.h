// The main window: the processor's identity, clock, features and caches, the
// Windows version and the memory figures, with three buttons.
#pragma once

#include <string>
#include <vector>

#include "app/ShownValues.h"
#include "components/VideVoze.h"
#include "components/dd.h"
#include "toolkit/Forms.h"

namespace quarzel {

// The processor clock in MHz as the window shows it (at most 8 characters),
// and the half-clock L2 speed of Intel's 512 KB parts.
extern std::string SpeedText;
extern std::string L2SpeedText;

class TForm1 : public TForm {
 public:
  // Loads the layout, the controls first and then the two components (which
  // measure while they are constructed), and runs FormCreate. An error raised
  // by a component's constructor leaves this constructor.
  explicit TForm1(TComponent* AOwner);

  // Identity, speed and system fields.
  TLabel* Label6 = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label7 = nullptr;
  TPanel* Panel3 = nullptr;
  TLabel* Label8 = nullptr;
  TPanel* Panel4 = nullptr;
  TLabel* Label9 = nullptr;
  TPanel* Panel5 = nullptr;
  TLabel* Label1 = nullptr;
  TPanel* Panel2 = nullptr;
  TLabel* Label10 = nullptr;
  TPanel* Panel7 = nullptr;
  TLabel* Label25 = nullptr;
  TPanel* Panel8 = nullptr;
  TPanel* Panel11 = nullptr;
  TPanel* Panel12 = nullptr;
  TPanel* Panel10 = nullptr;
  TLabel* Label40 = nullptr;
  TLabel* Label49 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* Label35 = nullptr;

  // Headings.
  TLabel* Label2 = nullptr;
  TLabel* Label26 = nullptr;

  // Feature rows: captions, and values inside Panel6.
  TPanel* Panel6 = nullptr;
  TLabel* Label14 = nullptr;
  TLabel* Label12 = nullptr;
  TLabel* Label15 = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* Label18 = nullptr;
  TLabel* Label16 = nullptr;
  TLabel* Label23 = nullptr;
  TLabel* Label22 = nullptr;
  TLabel* Label20 = nullptr;
  TLabel* Label21 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label19 = nullptr;
  TLabel* Label17 = nullptr;
  TLabel* Label43 = nullptr;
  TLabel* Label44 = nullptr;

  // Cache rows: captions, and values inside Panel9.
  TPanel* Panel9 = nullptr;
  TLabel* Label27 = nullptr;
  TLabel* Label28 = nullptr;
  TLabel* Label29 = nullptr;
  TLabel* Label32 = nullptr;
  TLabel* Label30 = nullptr;
  TLabel* Label33 = nullptr;
  TLabel* Label31 = nullptr;
  TLabel* Label34 = nullptr;
  TLabel* Label36 = nullptr;
  TLabel* Label38 = nullptr;
  TLabel* Label37 = nullptr;
  TLabel* Label39 = nullptr;
  TLabel* Label51 = nullptr;
  TLabel* Label52 = nullptr;

  TButton* Button1 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button2 = nullptr;

  TCPUID* CPUID1 = nullptr;
  TVideVoze* VideVoze1 = nullptr;

  void FormCreate(TComponent* Sender);
  void Button1Click(TComponent* Sender);
  void Button2Click(TComponent* Sender);
  void Button4Click(TComponent* Sender);

  // The 27 lines of the report file, without line ends: most values copied
  // from the captions, a few asked of the processor again.
  std::vector<std::string> ReportLines();

  // The values the clock, feature, cache, memory and version captions were
  // made from, as the window last wrote them.
  const ShownValues& Shown() const { return shown_; }

  // Writes `text` in place of each measured speed the window shows (the
  // clock, the L1 and L2 cache speeds), and their values go: what
  // quarzel-report shows where nothing was measured. A field that shows no
  // speed ("N/A", nothing) keeps what it shows.
  void ShowSpeedsAs(const std::string& text);

 private:
  void LoadLayout();
  void ShowMemory();
  void ShowWindowsVersion();
  void ShowFeatures();
  bool ShowSerialNumber();
  void ShowCachesAndClock();

  ShownValues shown_;
  // Whether a rule wrote the speed into the clock field: where none did, the
  // field shows nothing, while shown_.clockMhz keeps start-up's figure.
  bool clockFieldShowsSpeed_ = false;
};

// A control whose caption start-up writes, and the fact of quarzel-report's
// JSON it shows, by its path ("processor.caches.l2_kb"; "" none of its own).
struct ValueControl {
  const char* name;
  const char* fact;
};

// The main window's value controls, in the order of its layout.
std::vector<ValueControl> ValueControls();

// The report file's bytes: every line ended by CR LF.
std::string ReportText(const std::vector<std::string>& lines);

extern TForm1* Form1;

}  // namespace quarzel
