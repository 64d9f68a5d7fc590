/*
 * Turns a Scene into the plain structs of a MapPicture and reads them back with
 * scene_from_picture. Both tests start from the same scene. The first expects an equal Scene to
 * come back; the second spoils one field at a time and expects a failure with a fixed message.
 */
#include "draw/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace quorvane::draw {
namespace {

// One step of every kind, with the values that a careless copy would lose: bytes that are not
// UTF-8 and a NUL inside a text, every anchor, a dashed ring, an empty and a full polygon.
Scene every_kind_of_step() {
    Scene scene;
    scene.size = 321;
    scene.background = {1, 2, 3};
    // The refusal test picks steps by index, so their order counts: 1 is the Line, 3 the first
    // Text, 7 the Polygon with points. That Text is given its length, 6, because a string built
    // from the bare literal would end at the NUL, after 4 bytes.
    scene.primitives = {
        Circle{10.5, 20.25, 30, {4, 5, 6}, 1.5, true},
        Line{1, 2, 3, 4, {7, 8, 9}, 2.5},
        Dot{5, 6, 7, {10, 11, 12}, {13, 14, 15}, 0.75},
        Text{8, 9, std::string("SP1\xe9\0X", 6), {16, 17, 18}, 13, true, TextAnchor::kEnd},
        Text{8, 9, "", {16, 17, 18}, 11, false, TextAnchor::kMiddle},
        Text{8, 9, "N", {16, 17, 18}, 12, false, TextAnchor::kStart},
        Rect{1, 2, 30, 40, {19, 20, 21}},
        Polygon{{{1, 2}, {3, 4}, {5, 6}}, {22, 23, 24}, 2, {25, 26, 27}, 0.14},
        Polygon{{}, {22, 23, 24}, 1, {}, 0},
    };
    return scene;
}

TEST(MapPicture, EveryStepCrossesThePlainInterfaceUnchanged) {
    const Scene scene = every_kind_of_step();
    const MapPicture picture(scene);
    ASSERT_EQ(picture.plain().abi_version, QUORVANE_MAP_PNG_ABI_VERSION);
    ASSERT_EQ(picture.plain().primitive_count, scene.primitives.size());

    const Result<Scene> back = scene_from_picture(picture.plain());
    ASSERT_TRUE(back.ok()) << back.failure();
    EXPECT_EQ(back->size, scene.size);
    EXPECT_EQ(back->background, scene.background);
    EXPECT_EQ(back->primitives, scene.primitives);
    // What crosses is the drawing alone: a map's station marks stay on the program's side.
    static_assert(std::is_same_v<decltype(scene_from_picture(picture.plain())), Result<Scene>>);
}

TEST(MapPicture, PictureTheModuleCannotHoldIsRefusedWithItsReason) {
    const Scene scene = every_kind_of_step();
    const MapPicture picture(scene);
    // Copies the structs but not what their text and points pointers lead to, so the picture has
    // to outlive these steps.
    std::vector<quorvane_map_primitive> steps(
        picture.plain().primitives, picture.plain().primitives + picture.plain().primitive_count);
    struct Case {
        const char* name;
        void (*spoil)(quorvane_map_picture&, std::vector<quorvane_map_primitive>&);
        const char* why;
    };
    const Case cases[] = {
        {"older version", [](auto& p, auto&) { p.abi_version = QUORVANE_MAP_PNG_ABI_VERSION - 1; },
         "the map module does not match this quorvane-cli"},
        {"no size", [](auto& p, auto&) { p.size = 0; }, "no map to draw"},
        {"steps missing", [](auto& p, auto&) { p.primitives = nullptr; }, "no map to draw"},
        {"unknown kind", [](auto&, auto& s) { s[1].kind = 99; },
         "the map holds a drawing step this module does not know"},
        {"text missing", [](auto&, auto& s) { s[3].text = nullptr; },
         "the map holds a drawing step this module does not know"},
        {"unknown anchor", [](auto&, auto& s) { s[3].anchor = 3; },
         "the map holds a drawing step this module does not know"},
        {"points missing", [](auto&, auto& s) { s[7].points = nullptr; },
         "the map holds a drawing step this module does not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one spoiled step from carrying over into the next.
        std::vector<quorvane_map_primitive> spoiled = steps;
        quorvane_map_picture plain = picture.plain();
        // Has to come before the spoiling, or it would put back the pointer that "steps missing"
        // clears. The count stays at 9 in that case, so the null pointer alone must bring the
        // refusal.
        plain.primitives = spoiled.data();
        c.spoil(plain, spoiled);
        const Result<Scene> back = scene_from_picture(plain);
        EXPECT_FALSE(back.ok());
        EXPECT_EQ(back.failure(), c.why);
    }
}

}  // namespace
}  // namespace quorvane::draw
