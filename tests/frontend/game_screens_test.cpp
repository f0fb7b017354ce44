// The real game drawn offscreen: the boot screen and a level ride are pictures, not blanks, and
// their UI text is on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool load(const fs::path& p) {
    int n = 0;
    unsigned char* data = stbi_load(p.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
  size_t distinctColours() const {
    std::set<unsigned> s;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) s.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return s.size();
  }
  // Pixels close to white inside a rectangle given in fractions of the picture.
  int whiteIn(float x0, float y0, float x1, float y1) const {
    int count = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++count;
      }
    return count;
  }
};

// The mean difference per channel between `big` shrunk by `factor` (each block averaged) and
// `small`, 0..255; -1 when the sizes do not match.
double meanDifferenceShrunk(const Picture& big, int factor, const Picture& small) {
  if (big.w != small.w * factor || big.h != small.h * factor) return -1.0;
  double total = 0.0;
  for (int y = 0; y < small.h; ++y)
    for (int x = 0; x < small.w; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += big.rgb[(static_cast<size_t>(y * factor + dy) * big.w + x * factor + dx) * 3 + c];
        total += std::abs(sum / double(factor * factor) - small.rgb[(static_cast<size_t>(y) * small.w + x) * 3 + c]);
      }
  return total / (static_cast<double>(small.w) * small.h * 3);
}

// Plays a script in the real game offscreen at `size`, with its data folder and log in `dir`;
// the game's exit code, its log in `log`.
int playOffscreen(const fs::path& dir, const fs::path& script, const std::string& size, std::string& log) {
  std::string cmd = std::string("\"") + HOOFBEAT_BINARY + "\" --offscreen --fast --size " + size + " --data-dir \"" +
                    (dir / "data").string() + "\" --script \"" + script.string() + "\" > \"" + (dir / "out.txt").string() +
                    "\" 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream out(dir / "out.txt");
  log.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  return rc;
}

TEST(GameScreens, BootScreenAndALevelAreDrawnWithTheirText) {
  fs::path dir = fs::temp_directory_path() / ("hoofbeat-screens-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path script = dir / "screens.hbs";
  std::ofstream(script) << "wait 3.5\n"
                        << "screenshot \"" << (dir / "boot.png").string() << "\"\n"
                        << "set-pref CurrentLevel int 5\nset-pref totalLevels int 5\n"
                        << "load-scene \"Horse Scene\"\nwait 2.5\n"
                        << "tap @GameplayHandlerScript.ObjectiveOkBtnClicked\n"
                        << "tap @GameplayHandlerScript.OkBtnClicked\nwait 0.5\n"
                        << "screenshot \"" << (dir / "level.png").string() << "\"\nquit\n";
  std::string log;
  ASSERT_EQ(playOffscreen(dir, script, "1280x720", log), 0) << log;

  Picture boot, level;
  ASSERT_TRUE(boot.load(dir / "boot.png"));
  ASSERT_TRUE(level.load(dir / "level.png"));
  EXPECT_EQ(boot.w, 1280);
  EXPECT_EQ(boot.h, 720);
  // The loading panel: flat colours, but the title and the loading text are drawn in white.
  EXPECT_GT(boot.distinctColours(), 20u);
  EXPECT_GT(boot.whiteIn(0.25f, 0.25f, 0.75f, 0.42f), 3000) << "the title HOOFBEAT";
  EXPECT_GT(boot.whiteIn(0.3f, 0.74f, 0.7f, 0.82f), 300) << "the loading text";
  EXPECT_EQ(boot.whiteIn(0.0f, 0.0f, 0.2f, 0.2f), 0) << "a corner of plain panel";
  // The ride: a lit, fogged, textured world has thousands of colours; the HUD's texts are white.
  EXPECT_GT(level.distinctColours(), 2000u);
  EXPECT_GT(level.whiteIn(0.02f, 0.03f, 0.3f, 0.27f), 300) << "the health, stamina and experience texts";
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The screenshot key in the real game, on the main menu: F writes the next ImageN.png in the data
// folder at twice the window's size, and it is the window's picture, UI and all.
TEST(GameScreens, TheScreenshotKeyWritesTwiceTheWindowSize) {
  fs::path dir = fs::temp_directory_path() / ("hoofbeat-supersize-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path script = dir / "shot.hbs";
  std::ofstream(script) << "wait 8.5\nexpect-scene \"MainMenu\"\n"
                        << "screenshot \"" << (dir / "window.png").string() << "\"\n"
                        << "key F\nquit\n";
  std::string log;
  ASSERT_EQ(playOffscreen(dir, script, "400x240", log), 0) << log;

  Picture window, shot;
  ASSERT_TRUE(window.load(dir / "window.png"));
  ASSERT_TRUE(shot.load(dir / "data" / "Image1.png")) << log;
  EXPECT_EQ(shot.w, 800);
  EXPECT_EQ(shot.h, 480);
  // The calendar greets a new player: its title in white, four times the pixels at twice the size.
  int small = window.whiteIn(0.3f, 0.15f, 0.7f, 0.27f);
  EXPECT_GT(small, 100) << "the DAILY REWARDS title";
  EXPECT_GT(shot.whiteIn(0.3f, 0.15f, 0.7f, 0.27f), 3 * small);
  double diff = meanDifferenceShrunk(shot, 2, window);
  EXPECT_GE(diff, 0.0);
  EXPECT_LT(diff, 6.0) << "shrunk back, the picture is the window's";
  fs::remove_all(dir);
}

}  // namespace
