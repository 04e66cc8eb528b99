/*
 * Plays levels without a window to take their pictures, either one picture for a PNG file or the
 * start and goal of a whole table for a contact sheet. For a sheet, each level is played in a
 * runtime of its own and only its pictures and figures are kept. Then the labels are drawn as text
 * on a screen of their own, and at the end pictures and labels are pasted into one bitmap.
 * ShootLevel and RenderLevel need a current runtime from their caller, while WriteSheet creates
 * its own and lets each end before the next begins.
 */
#include "apps/tanglet-author/Sheet.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/SheetLayout.h"
#include "engine/core/CommandLine.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Runtime.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiDrawList.h"
#include "game/Rope.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace Tanglet::Author {

using namespace Engine;

namespace {

constexpr float kStep = 0.02f;             // s per frame
constexpr int kMaxFramesToComplete = 600;  // 12 s
constexpr int kFramesAfterComplete = 120;  // the cut pieces fade in 2 s
const Color kSheetBackground{0.90f, 0.89f, 0.88f, 1.0f};
const Color kLabelBackground{1.0f, 1.0f, 1.0f, 1.0f};
const Color kInk{0.13f, 0.12f, 0.14f, 1.0f};
const Color kQuietInk{0.38f, 0.36f, 0.40f, 1.0f};
const Color kWarningInk{0.78f, 0.10f, 0.12f, 1.0f};
const Color kMissingPicture{0.93f, 0.78f, 0.78f, 1.0f};

// Draws one frame on demand, because the callers have switched off the drawing of ordinary frames.
Bitmap Capture() {
    RenderSystem& rs = RenderSystem::Current();
    rs.RenderNow();
    return rs.CaptureScreen();
}

// What stands in the way of writing `out`, or "": found before the levels
// are played rather than after.
std::string OutputProblem(const std::string& out) {
    namespace fs = std::filesystem;
    const fs::path file(out);
    std::error_code ec;
    // The file name is empty for a path that ends in a slash ("out/"), which names a folder even
    // if none exists yet.
    if (file.filename().empty() || fs::is_directory(file, ec)) return fmt::format("{} is a folder, not a PNG file", out);
    // A bare "sheet.png" has no parent path, so the current folder is checked instead.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (const std::string p = CommandLine::FolderProblem(folder.string(), true); !p.empty())
        return fmt::format("cannot write {}: {}", out, p);
    return {};
}

// Gives "1 level", "3 levels" and "0 levels".
std::string Counted(int n, const char* one, const char* many) { return fmt::format("{} {}", n, n == 1 ? one : many); }

struct TextBox {
    struct Line {
        std::string text;
        float size = 20.0f;  // px
        Color color = kInk;
    };
    int width = 0, height = 0;
    Color background = kLabelBackground;
    std::vector<Line> lines;
};

// Each box drawn by our font on its background, one below the other on a
// headless screen (more screens when they do not fit one).
std::vector<Bitmap> RenderTexts(const std::vector<TextBox>& boxes, const ShotOptions& options, std::string& problem) {
    // One bitmap per box in the same order, so callers can match them by index. On a problem the
    // boxes not yet drawn stay empty.
    std::vector<Bitmap> out(boxes.size());
    Runtime runtime(RuntimeOptions());
    DisplayChoice display = options.display;
    display.headless = true;
    if (!ProgramStartup::SetUpScreen(display, "sheet", true)) {
        problem = "no window could be opened for the labels";
        return out;
    }
    RenderSystem& rs = RenderSystem::Current();
    rs.SetDrawingFrames(false);
    std::unique_ptr<Font> font = Font::LoadDefault(rs.SharedRenderer());
    if (!font) {
        problem = "the label font could not be loaded (see the error above)";
        return out;
    }
    const int screenWidth = Screen::Width(), screenHeight = Screen::Height();
    // Lines apart by a little more than their height: an underscore reaches to the line below.
    constexpr float kPaddingX = 10.0f, kPaddingY = 5.0f, kLineGap = 4.0f;
    for (size_t next = 0; next < boxes.size();) {
        UiDrawList list;
        std::vector<std::pair<size_t, int>> placed;  // box, bottom y on the screen
        // The y axis points up here: boxes are stacked from the top edge of the screen downwards,
        // and each is remembered by its bottom edge.
        int top = screenHeight;
        // On a screen 1000 high, boxes of 400 land at 600 and 200, and the third waits for the
        // next screen because 200 - 400 is below 0. The test for an empty screen lets a box taller
        // than the screen through; without it the outer loop would not end.
        for (; next < boxes.size() && (placed.empty() || top - boxes[next].height >= 0); ++next) {
            const TextBox& box = boxes[next];
            const int bottom = top - box.height;
            // Across the whole screen: text running past the box is cut off, not laid over the next.
            list.SetState({});
            list.AddQuad({0.0f, float(bottom), float(screenWidth), float(box.height)}, box.background);
            float lineTop = float(top) - kPaddingY;
            for (const TextBox::Line& line : box.lines) {
                const float height = font->LineHeight(line.size);
                TextStyle style;
                style.size = line.size;
                style.color = line.color;
                style.wrap = false;
                font->Draw(list, line.text, {kPaddingX, lineTop - height, float(box.width) - kPaddingX, height}, style);
                lineTop -= height + kLineGap;
            }
            placed.emplace_back(next, bottom);
            top = bottom;
        }
        rs.SubmitOverlay(list, 0);
        const Bitmap shot = Capture();
        if (shot.Empty()) {
            problem = "nothing could be drawn for the labels";
            return out;
        }
        // The target is the screen times the render scale.
        const double scale = double(shot.Width()) / double(screenWidth);
        for (const auto& [index, bottom] : placed) {
            const TextBox& box = boxes[index];
            // With a render scale of 2, a box 50 high is cut out as 100 rows and brought back to
            // 50 below. Adding 0.5 rounds to the nearest pixel.
            const int w = int(box.width * scale + 0.5), h = int(box.height * scale + 0.5);
            Bitmap crop(w, h);
            crop.Blit(shot, 0, int(bottom * scale + 0.5), w, h, 0, 0);
            out[index] = w == box.width && h == box.height ? std::move(crop) : Resample(crop, box.width, box.height);
        }
    }
    return out;
}

// A level without a picture gets a plain coloured area in its place, so the other tiles keep their
// positions. Pictures of another size are fitted to the rectangle exactly, without regard to their
// proportions.
void Paste(Bitmap& sheet, const Bitmap& picture, const SheetRect& at) {
    if (picture.Empty()) {
        sheet.Blit(Bitmap(at.width, at.height, ToRgba8(kMissingPicture)), 0, 0, at.width, at.height, at.x, at.y);
        return;
    }
    const Bitmap scaled =
        picture.Width() == at.width && picture.Height() == at.height ? picture : Resample(picture, at.width, at.height);
    sheet.Blit(scaled, 0, 0, at.width, at.height, at.x, at.y);
}

}  // namespace

// Each target pixel is the average of the block of source pixels it covers. When enlarging, a
// block shrinks to one source pixel, which is then repeated.
Bitmap Resample(const Bitmap& source, int width, int height) {
    Bitmap out(std::max(width, 0), std::max(height, 0));
    // An empty source has to stop here, since the ranges below cover at least one pixel and would
    // read past its end.
    if (source.Empty() || out.Empty()) return out;
    const int64_t sw = source.Width(), sh = source.Height();
    const std::vector<Rgba8>& pixels = source.Pixels();
    for (int y = 0; y < height; ++y) {
        // Shrinking 5 rows to 2 averages rows 0-1 and 2-4: neighbouring ranges meet without a gap
        // or an overlap. Enlarging 2 rows to 4 would give empty ranges, so the end is at least one
        // past the start and the rows used are 0, 0, 1, 1. The 64-bit sizes keep the products from
        // overflowing.
        const int64_t y0 = y * sh / height, y1 = std::max(y0 + 1, (y + 1) * sh / height);
        for (int x = 0; x < width; ++x) {
            const int64_t x0 = x * sw / width, x1 = std::max(x0 + 1, (x + 1) * sw / width);
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int64_t sy = y0; sy < y1; ++sy)
                for (int64_t sx = x0; sx < x1; ++sx) {
                    const Rgba8 p = pixels[size_t(sy * sw + sx)];
                    r += p.r, g += p.g, b += p.b, a += p.a;
                }
            const uint64_t n = uint64_t((y1 - y0) * (x1 - x0));
            // Adding n / 2 before the division rounds to nearest: a sum of 5 over 2 pixels gives
            // 3, where plain division would give 2.
            out.SetPixel(x, y, {uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n), uint8_t((a + n / 2) / n)});
        }
    }
    return out;
}

// Problems are returned in the result, not printed, since the sheet also shows them on its labels.
// With both pictures asked for, the start is taken first, as the cuts for the goal can't be undone
// on this stage.
LevelShots ShootLevel(const std::string& level, const ShotOptions& options, bool start, bool goal) {
    LevelShots shots;
    DisplayChoice display = options.display;
    display.headless = true;
    if (!ProgramStartup::SetUpScreen(display, "tanglet-author", true)) {
        shots.problem = "no window could be opened";
        return shots;
    }
    AuthorStage stage(options.setting);
    if (!stage.Problems().empty()) {
        shots.problem = fmt::format("{}", fmt::join(stage.Problems(), "; "));
        return shots;
    }
    const auto levelTemplate = LoadLevelTemplate(level);
    if (!levelTemplate || !stage.Load(levelTemplate)) {
        const std::string problem = LevelProblem(level);
        shots.problem = problem.empty() ? fmt::format("{} is not a level template", level) : problem;
        return shots;
    }
    Level& onStage = *stage.GetLevel();
    // Name and rope counts are read before anything is cut, so the label describes the level as it
    // was loaded.
    shots.name = onStage.GetGameObject().Name();
    shots.ropes = int(onStage.Ropes().size());
    shots.surplus = int(onStage.SurplusRopes().size());
    // Frames are drawn only for the pictures.
    stage.SetDrawing(false);
    Runtime& runtime = Runtime::Current();
    // A few frames, 0.06 s in all, run before the start picture is taken.
    runtime.RunFrames(3, kStep);
    if (start) shots.start = Capture();
    if (goal) {
        // The ropes are cut one after the other with three frames between them, not all in the
        // same frame. An empty reference is skipped.
        for (const Ref<Rope>& rope : onStage.SurplusRopes())
            if (rope) {
                stage.CutRope(*rope);
                runtime.RunFrames(3, kStep);
            }
        for (int i = 0; i < kMaxFramesToComplete && stage.Reports().complete.empty(); ++i) runtime.Frame(kStep);
        // Noted before the extra frames run, so a level that completes only during those still
        // counts as not having reached its goal. The goal picture is taken either way.
        shots.goalReached = !stage.Reports().complete.empty();
        runtime.RunFrames(kFramesAfterComplete, kStep);
        shots.goal = Capture();
    }
    if ((start && shots.start.Empty()) || (goal && shots.goal.Empty()))
        shots.problem = "nothing could be drawn (no renderer; see the log above)";
    return shots;
}

// Asks for just the picture it will write, so a start picture costs no cuts. An unreached goal is
// not an error here: the picture is written as it stands.
int RenderLevel(const std::string& level, const std::string& out, bool goal, const ShotOptions& options) {
    const LevelShots shots = ShootLevel(level, options, !goal, goal);
    if (!shots.problem.empty()) {
        fmt::print(stderr, "render: {}\n", shots.problem);
        return 1;
    }
    const Bitmap& shot = goal ? shots.goal : shots.start;
    if (!shot.WritePng(out)) {
        fmt::print(stderr, "render: could not write {}\n", out);
        return 1;
    }
    fmt::print("wrote {} ({}x{}): {} at its {}\n", out, shot.Width(), shot.Height(), level, goal ? "goal" : "start");
    return 0;
}

int WriteSheet(const std::string& table, const std::string& out, const ShotOptions& options) {
    if (const std::string problem = OutputProblem(out); !problem.empty()) {
        fmt::print(stderr, "sheet: {}\n", problem);
        return 1;
    }
    std::vector<std::string> levels;
    {
        // This runtime serves only to read the table and ends before the levels are played.
        Runtime lookup(RuntimeOptions());
        levels = LevelsOfTable(table);
    }
    if (levels.empty()) {
        fmt::print(stderr, "sheet: the level table {} has no levels\n", table);
        return 1;
    }
    std::vector<LevelShots> shots;
    int status = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        // A signal between levels gives up the whole sheet: the file is written only at the very
        // end, so none is left half done.
        if (QuitSignals::Received()) {
            fmt::print(stderr, "sheet: stopped by signal {} before {}; nothing written\n", QuitSignals::Received(), levels[i]);
            return 1;
        }
        {
            // A new runtime for each level keeps one level's objects and clock out of the next.
            Runtime runtime(RuntimeOptions());
            // Appended even when the level failed, because the code below pairs shots[i] with
            // levels[i].
            shots.push_back(ShootLevel(levels[i], options, true, true));
        }
        const LevelShots& s = shots.back();
        if (!s.problem.empty()) {
            // The failure is remembered for the exit status, but the sheet goes on, with the
            // message on that level's label.
            status = 1;
            fmt::print(stderr, "sheet: #{} {}: {}\n", i + 1, levels[i], s.problem);
        } else {
            fmt::print("sheet: #{} {}: start and goal drawn{}\n", i + 1, levels[i],
                       s.goalReached ? "" : " (the goal was not reached)");
        }
    }

    const DeviceProfile& device = *options.display.profile;
    const SheetLayout layout = SheetLayout::For(int(levels.size()), device.width, device.height);
    std::vector<TextBox> boxes;
    std::string name = table.starts_with("LevelTables/") ? table.substr(12) : table;
    // The title is box 0, so the label of level i is found at texts[i + 1]. Its width is limited
    // to the device's, as the texts are drawn on a screen of that device and a wide sheet would
    // reach past its edge.
    boxes.push_back({std::min(layout.Width(), device.width), SheetLayout::kTitleHeight, kSheetBackground, {{fmt::format("{}: {}, start and goal of each", name, Counted(int(levels.size()), "level", "levels")), 24.0f, kInk}}});
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelShots& s = shots[i];
        TextBox box{layout.TileWidth(), SheetLayout::kLabelHeight, kLabelBackground, {}};
        // A level that failed before it was on stage has no name yet and is shown by its path.
        box.lines.push_back({fmt::format("{}  {}", i + 1, s.name.empty() ? levels[i] : s.name), 22.0f, kInk});
        if (!s.problem.empty())
            box.lines.push_back({s.problem, 17.0f, kWarningInk});
        else
            box.lines.push_back({fmt::format("{} · {}{}", Counted(s.ropes, "rope", "ropes"), fmt::format("{} surplus", s.surplus),
                                             s.goalReached ? "" : " · goal not reached"),
                                 18.0f, s.goalReached ? kQuietInk : kWarningInk});
        boxes.push_back(std::move(box));
    }
    std::string textProblem;
    const std::vector<Bitmap> texts = RenderTexts(boxes, options, textProblem);
    // Unlike a failed level, failed labels end the command: without them the pictures could not be
    // told apart.
    if (!textProblem.empty()) {
        fmt::print(stderr, "sheet: {}\n", textProblem);
        return 1;
    }

    Bitmap sheet(layout.Width(), layout.Height(), ToRgba8(kSheetBackground));
    const SheetRect title = layout.Title();
    sheet.Blit(texts[0], 0, 0, texts[0].Width(), texts[0].Height(), title.x, title.y);
    for (size_t i = 0; i < levels.size(); ++i) {
        const int tile = int(i);
        const SheetRect label = layout.Label(tile);
        sheet.Blit(texts[i + 1], 0, 0, label.width, label.height, label.x, label.y);
        Paste(sheet, shots[i].start, layout.Start(tile));
        Paste(sheet, shots[i].goal, layout.Goal(tile));
    }
    if (!sheet.WritePng(out)) {
        fmt::print(stderr, "sheet: could not write {}\n", out);
        return 1;
    }
    fmt::print("wrote {} ({}x{}): {} of {} in {} columns\n", out, sheet.Width(), sheet.Height(),
               Counted(int(levels.size()), "level", "levels"), name, layout.columns);
    // Can be 1 although the file was written, when at least one level had a problem.
    return status;
}

}  // namespace Tanglet::Author
