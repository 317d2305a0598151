/*
 * Feeds scene text and a fixture file through the three stages of loading: parsing to data,
 * building objects from it, and adopting them into a world. Rejected scenes come from a table and
 * must give an exact message while the world keeps its one object and no component awakes. The
 * good scene is checked after each stage, because objects may count and awake only once adopted.
 * Two small components supply the fields and methods that the scenes name, so they have to be
 * registered before a scene is parsed or built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

// A component other fields can point at.
class Beacon : public Component {
  public:
    int strength = 0;
    static void describe(TypeBuilder<Beacon>& t) { t.field("strength", &Beacon::strength); }
};

// Carries one field of every form the loader reads, and two bound methods.
class Walker : public Component {
  public:
    // Shared by all walkers and kept between tests, so a test that counts awakes sets it to 0
    // first.
    static inline int awakes = 0;
    int steps = 0;
    float speed = 0;
    bool brave = false;
    std::string label;
    Vec3 offset{0, 0, 0};
    ObjectRef target;
    ComponentRef<Beacon> beacon;
    std::vector<ObjectRef> route;
    MethodCall onArrive;
    std::vector<int> calls;  // what the bound methods received; ping records -1

    // The order of the field calls matters: the message for an unknown field lists the names in
    // this order, and the bad-scene table compares that message in full. Adding, renaming or
    // moving a field means changing that row too.
    static void describe(TypeBuilder<Walker>& t) {
        t.field("steps", &Walker::steps)
            .field("speed", &Walker::speed)
            .field("brave", &Walker::brave)
            .field("label", &Walker::label)
            .field("offset", &Walker::offset)
            .field("target", &Walker::target)
            .field("beacon", &Walker::beacon)
            .field("route", &Walker::route)
            .field("onArrive", &Walker::onArrive);
        t.method("ping", &Walker::ping).method("jump", &Walker::jump);
    }
    void ping() { calls.push_back(-1); }
    void jump(int height) { calls.push_back(height); }

  protected:
    void awake() override { ++awakes; }
};

// Scenes and error messages use the names given here, not the C++ class names. Each test calls
// this, so within one process the same names are added more than once.
void registerTestTypes() {
    types().add<Beacon>("TestBeacon");
    types().add<Walker>("TestWalker");
}

// One object "A" with a TestWalker holding the given fields: most cases need nothing more.
std::string walkerWith(const std::string& fields) {
    // The argument is the inside of the fields object, without its braces. For example, "steps":
    // 1.5 ends up at /objects/0/components/0/fields/steps, which is the path that kFields begins.
    return R"({"objects": [{"name": "A", "components": [{"type": "TestWalker", "fields": {)" +
           fields + "}}]}]}";
}

// Has to be defined above kBadScenes: objects at namespace scope in one file are initialised in
// order of definition, and the table's rows are built from this string.
const std::string kFields = "bad.json: /objects/0/components/0/fields/";

// One rejected input: a label for the test trace, the scene text, the whole expected message, and
// the limits to parse with. Rows that leave out the limits get the defaults.
struct BadScene {
    const char* what;
    std::string text;
    std::string error;
    SceneLimits limits = {};
};

// Starts from the defaults, so any other limit keeps its usual value. Each limit row makes only
// one of the two tight: 43 bytes of text against 32 with room for 100 objects, and three objects
// against 2 with room for 1024 bytes.
SceneLimits limitsWith(std::size_t maxFileBytes, std::size_t maxObjects) {
    SceneLimits l;
    l.maxFileBytes = maxFileBytes;
    l.maxObjects = maxObjects;
    return l;
}

// Numeric rows sit just outside the accepted range: 2147483648 is one above the largest 32-bit int
// and -2147483649 one below the smallest. Positions in syntax errors count from 1: on the third
// line, four spaces and the 13 characters up to the comma put the stray brace in column 18. A row
// may fail while parsing or while building, and the test accepts either stage as long as the
// message matches.
const BadScene kBadScenes[] = {
    {"invalid JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
     "bad.json: line 3, column 18: not valid JSON (syntax error while parsing object key - "
     "unexpected '}'; expected string literal)"},
    {"top level is a list", "[1, 2]",
     "bad.json: /: expected an object {\"objects\": [...]}, got a list of 2"},
    {"no objects", R"({"name": "meadow"})",
     "bad.json: /objects: expected a list of objects, got null"},
    {"misspelt object key", R"({"objects": [{"nmae": "A"}]})",
     "bad.json: /objects/0/nmae: unknown key; expected one of name, tag, layer, active, panel, "
     "survive, transform, children, components"},
    {"missing name", R"({"objects": [{"tag": "Player"}]})",
     "bad.json: /objects/0: missing \"name\""},
    {"name with a slash", R"({"objects": [{"name": "A/B"}]})",
     "bad.json: /objects/0/name: expected a non-empty name without '/' of at most 256 characters, "
     "got \"A/B\""},
    {"layer 32", R"({"objects": [{"name": "A", "layer": 32}]})",
     "bad.json: /objects/0/layer: expected a layer number from 0 to 31, got 32"},
    {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Walkr"}]}]})",
     "bad.json: /objects/0/components/0/type: unknown component type \"Walkr\""},
    {"unknown field lists the fields", walkerWith(R"("sped": 1)"),
     kFields + "sped: component TestWalker has no field \"sped\"; its fields are steps, speed, "
               "brave, label, offset, target, beacon, route, onArrive"},
    {"int given a fraction", walkerWith(R"("steps": 1.5)"),
     kFields + "steps: expected a whole number, got 1.5"},
    {"int above 32 bits", walkerWith(R"("steps": 2147483648)"),
     kFields + "steps: expected a whole number within 32 bits, got 2147483648"},
    {"int below 32 bits", walkerWith(R"("steps": -2147483649)"),
     kFields + "steps: expected a whole number within 32 bits, got -2147483649"},
    {"float given text", walkerWith(R"("speed": "fast")"),
     kFields + "speed: expected a number, got \"fast\""},
    {"float beyond float range", walkerWith(R"("speed": 1e39)"),
     kFields + "speed: expected a finite number, got 1e+39"},
    {"float overflowing a double", walkerWith(R"("speed": 1e400)"),
     "bad.json: not valid JSON (number overflow parsing '1e400')"},
    {"bool given a number", walkerWith(R"("brave": 1)"),
     kFields + "brave: expected true or false, got 1"},
    {"string given a number", walkerWith(R"("label": 7)"),
     kFields + "label: expected a text, got 7"},
    {"Vec3 with two numbers", walkerWith(R"("offset": [1, 2])"),
     kFields + "offset: expected [x, y, z], got a list of 2"},
    {"Vec3 with a huge number", walkerWith(R"("offset": [1, 2, 1e31])"),
     kFields + "offset/2: expected a finite number, got 1e+31"},
    {"ObjectRef given a number", walkerWith(R"("target": 5)"),
     kFields + "target: expected an object path such as \"/Canvas/Panel\", or null, got 5"},
    {"ComponentRef given a bool", walkerWith(R"("beacon": true)"),
     kFields + "beacon: expected an object path such as \"/Canvas/Panel\", or null, got true"},
    {"list given a single path", walkerWith(R"("route": "/A")"),
     kFields + "route: expected a list of an object path such as \"/Canvas/Panel\", or null, got "
               "\"/A\""},
    {"list element of the wrong kind", walkerWith(R"("route": ["/A", 3])"),
     kFields + "route/1: expected an object path such as \"/Canvas/Panel\", or null, got 3"},
    {"MethodCall given a name", walkerWith(R"("onArrive": "ping")"),
     kFields + "onArrive: expected {\"object\": path, \"component\": type, \"method\": name} with "
               "an optional \"arg\", got \"ping\""},
    {"unresolved absolute path", walkerWith(R"("target": "/Nowhere")"),
     kFields + "target: expected the path of an object in this scene, but nothing is at "
               "\"/Nowhere\""},
    {"unresolved path in a list", walkerWith(R"("route": [".", "Missing/Child"])"),
     kFields + "route/1: expected the path of an object in this scene, but nothing is at "
               "\"Missing/Child\""},
    {"ComponentRef to an object without it", walkerWith(R"("beacon": ".")"),
     kFields + "beacon: expected an object with a TestBeacon component, but /A has none"},
    {"unknown bound method",
     walkerWith(R"("onArrive": {"object": ".", "component": "TestWalker", "method": "fly"})"),
     kFields + "onArrive/method: component TestWalker has no method \"fly\""},
    {"int method without its arg",
     walkerWith(R"("onArrive": {"object": ".", "component": "TestWalker", "method": "jump"})"),
     kFields + "onArrive/arg: method jump takes a whole-number argument"},
    {"no-arg method given an arg",
     walkerWith(
         R"("onArrive": {"object": ".", "component": "TestWalker", "method": "ping", "arg": 2})"),
     kFields + "onArrive/arg: method ping takes no argument"},
    {"bound method with an empty object path",
     walkerWith(R"("onArrive": {"object": "", "component": "TestWalker", "method": "ping"})"),
     kFields + "onArrive/object: expected an object path, got \"\""},
    {"bound method on an object without the component",
     R"({"objects": [{"name": "B"}, {"name": "A", "components": [{"type": "TestWalker",
        "fields": {"onArrive": {"object": "/B", "component": "TestWalker", "method": "ping"}}}]}]})",
     "bad.json: /objects/1/components/0/fields/onArrive/object: expected an object with a "
     "TestWalker component, but /B has none"},
    {"10,000 nested lists",
     R"({"objects": )" + std::string(10000, '[') + std::string(10000, ']') + "}",
     "bad.json: /: nested more than 64 levels deep"},
    {"file over the size limit", R"({"objects": [{"name": "A"}, {"name": "B"}]})",
     "bad.json: /: file is 43 bytes; scene files may hold at most 32", limitsWith(32, 100)},
    {"too many objects",
     R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]})",
     "bad.json: /objects/1/children/0: too many objects; a scene holds at most 2",
     limitsWith(1024, 2)},
};

// Runs each row through parsing and, if that succeeds, through building into a world that already
// holds one object. All rows share that world, so anything a failed row left behind would also
// show up in the rows after it.
TEST(SceneData, BadInputsNameFileJsonPathAndExpectationAndLeaveTheWorldAlone) {
    registerTestTypes();
    World world;
    world.createObject("Existing");
    // Earlier tests in the same process may have awoken walkers, so the count starts again here.
    Walker::awakes = 0;
    for (const BadScene& c : kBadScenes) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The name passed in stands in for a file path: it is the prefix of the expected messages,
        // and nothing is read from disk.
        auto parsed = parseSceneText(c.text, "bad.json", c.limits);
        if (!parsed) {
            error = parsed.error().message;
        } else {
            auto built = buildScene(world, parsed.value());
            // Has to stop the test, because the next line reads an error that exists only when
            // building failed.
            ASSERT_FALSE(built) << "the scene was accepted";
            error = built.error().message;
        }
        // Compares the whole message, so a changed word, path or list of allowed keys fails the
        // row.
        EXPECT_EQ(error, c.error);
        // One object is the one created before the loop. Together with the awake count this shows
        // that a scene rejected halfway leaves neither objects nor awoken components behind.
        EXPECT_EQ(world.objectCount(), 1u);
        EXPECT_EQ(Walker::awakes, 0);
    }
}

// Follows one fixture through parse, build and adopt, then reads back what each part of the scene
// became. The world is looked at between build and adopt to show that building alone changes
// nothing in it.
TEST(SceneData, GoodSceneSetsFieldsResolvesReferencesAndBindsMethods) {
    registerTestTypes();
    World world;
    Walker::awakes = 0;
    // The macro has to be a string literal, since the file name is joined to it by the compiler.
    auto parsed = parseSceneFile(TP_TEST_FIXTURES "/good_scene.json");
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->objectCount(), 6u);
    auto staged = buildScene(world, parsed.value());
    ASSERT_TRUE(staged) << staged.error().message;
    EXPECT_EQ(world.objectCount(), 0u);  // built but not adopted: nothing awake yet
    EXPECT_EQ(Walker::awakes, 0);
    // This is the step that puts the staged objects into the world; the path lookups below need it
    // to have run.
    adoptScene(world, staged.value());
    EXPECT_EQ(world.objectCount(), 6u);

    SceneObject* player = world.findByPath("/Player");
    SceneObject* lantern = world.findByPath("/Player/Lantern");
    SceneObject* camp = world.findByPath("/Camp");
    SceneObject* fire = world.findByPath("/Camp/Fire");
    SceneObject* menu = world.findByPath("/Camp/Menu");
    // Stops the test if a path is missing, because the rest follows these pointers without
    // checking them again.
    ASSERT_TRUE(player && lantern && camp && fire && menu);

    auto* w = player->getComponent<Walker>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->steps, -12);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_TRUE(w->brave);
    EXPECT_EQ(w->label, "wolf");
    EXPECT_EQ(w->offset, (Vec3{0.5f, 0, -1}));
    EXPECT_EQ(w->target.get(), fire);                             // absolute path
    EXPECT_EQ(w->beacon.get(), lantern->getComponent<Beacon>());  // relative path
    EXPECT_EQ(lantern->getComponent<Beacon>()->strength, 4);
    // Checked with ASSERT because the three lines after it index the list.
    ASSERT_EQ(w->route.size(), 3u);
    EXPECT_EQ(w->route[0].get(), player);  // "."
    EXPECT_EQ(w->route[1].get(), camp);
    EXPECT_EQ(w->route[2].get(), lantern);
    EXPECT_FALSE(fire->getComponent<Walker>()->target);  // null stays empty

    // Each binding calls the bound method of the component on the named object.
    auto* fireWalker = fire->getComponent<Walker>();
    ASSERT_TRUE(w->onArrive.valid());
    w->onArrive.invoke();
    fireWalker->onArrive.invoke();
    // A walker's list shows which method reached it: jump records its height, here the bound
    // argument 3, and ping records -1. Single entries also show that each call arrived exactly
    // once.
    EXPECT_EQ(fireWalker->calls, std::vector<int>{3});
    EXPECT_EQ(w->calls, std::vector<int>{-1});

    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(world.findWithTag("Player"), player);
    EXPECT_EQ(camp->tag(), "Untagged");
    EXPECT_EQ(player->layer(), 8);
    EXPECT_EQ(camp->layer(), 0);
    EXPECT_TRUE(menu->isPanel());
    EXPECT_FALSE(camp->isPanel());
    EXPECT_TRUE(player->survivesLoads());

    EXPECT_EQ(player->localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(player->localScale(), (Vec3{2, 2, 2}));
    // A tolerance is used because the angle is computed in floating point and need not come back
    // as exactly 90.
    EXPECT_NEAR(player->eulerAngles().y, 90, 1e-3);
    // Worked out: (0, 1, 0) scaled by 2 is (0, 2, 0), the parent's turn of 90 degrees about y
    // leaves that unchanged, and adding the parent's position (1, 2, 3) gives (1, 4, 3).
    Vec3 lanternAt = lantern->position();  // (0, 1, 0) under a parent scaled by 2
    EXPECT_NEAR(lanternAt.x, 1, 1e-5);
    EXPECT_NEAR(lanternAt.y, 4, 1e-5);
    EXPECT_NEAR(lanternAt.z, 3, 1e-5);

    // The inactive menu's walker is never awoken; the two active walkers are.
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(menu->getComponent<Walker>()->isActiveAndEnabled());
    EXPECT_EQ(Walker::awakes, 2);
    // A further frame must neither awake the two active walkers again nor reach the inactive one.
    world.step(1.0 / 60);
    EXPECT_EQ(Walker::awakes, 2);
}

// Needs no World: the file is checked on its own, and the result is the same count of 6 that
// parsing the fixture gives above.
TEST(SceneData, ValidateSceneFileCountsObjectsAndReportsMissingFiles) {
    registerTestTypes();
    auto good = validateSceneFile(TP_TEST_FIXTURES "/good_scene.json");
    ASSERT_TRUE(good) << good.error().message;
    EXPECT_EQ(good.value(), 6u);
    const std::string missing = TP_TEST_FIXTURES "/no_such_scene.json";
    auto bad = validateSceneFile(missing);
    ASSERT_FALSE(bad);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The rest of the message is left open.
    EXPECT_EQ(bad.error().message.rfind(missing + ": cannot read the scene file", 0), 0u)
        << bad.error().message;
}

}  // namespace
}  // namespace tp
