#!/usr/bin/env python3
"""Writes the game's design-time templates: ten levels, the player cars and the traffic cars.

Usage: tools/make_content.py [--check] [assets folder]   (default: assets/ of this repository)
       --check writes nothing and fails when a committed file differs from what it would write.

Writes Resources/Levels/Level0..9.json, Resources/Cars/Car0..5.json and Resources/Traffic/*.json.
Every layout comes from a fixed seed, so running it again reproduces the committed files byte for
byte. A level layout that breaks one of the rules below is thrown away and drawn again from the
next seed; curbside_content_check checks the written files through the engine's loader.

World: left-handed, y up, forward +z; a yaw of h degrees faces (sin h, 0, cos h).
"""

import json
import math
import os
import random
import sys

ROAD_WIDTH = 8.0
LANE_WIDTH = 4.5
MARKER_HEIGHT = 1.5  # the passenger walks to the marker's height less 1.5: the ground
MARKER_SIZE = [4.0, 3.5, 4.0]
PASSENGER_SIDE_OFFSET = 7.0  # from the road's centre line: about 0.9 s of walking at 8 units/s
FULL_SPEED = 40.0  # length units per second; the road animator's duration is length / 40
SAMPLE_STEP = 1.0
APRON_LENGTH = 40.0  # road drawn behind the start, so the car does not start at the road's edge

# Difficulty by level: road length, lanes, markers and the lane halves either side of the road
# (shorter lanes loop their three cars past the crossing more often).
LEVELS = [
    # target length, lanes, markers, lane half range
    (330, 1, 1, (45, 55)),
    (380, 2, 1, (42, 52)),
    (430, 2, 2, (40, 50)),
    (480, 3, 2, (38, 48)),
    (540, 3, 2, (36, 46)),
    (600, 4, 2, (35, 44)),
    (660, 4, 3, (34, 42)),
    (720, 5, 3, (33, 40)),
    (790, 6, 3, (32, 38)),
    (850, 7, 3, (30, 36)),
]


# ---------------------------------------------------------------------------------------------
# Small geometry in the ground plane (x, z).


def forward(yaw_deg):
    h = math.radians(yaw_deg)
    return (math.sin(h), math.cos(h))


def right_of(yaw_deg):
    h = math.radians(yaw_deg)
    return (math.cos(h), -math.sin(h))


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def point_segment_distance(p, a, b):
    abx, abz = b[0] - a[0], b[1] - a[1]
    l2 = abx * abx + abz * abz
    u = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * abx + (p[1] - a[1]) * abz) / l2))
    return math.hypot(p[0] - a[0] - u * abx, p[1] - a[1] - u * abz)


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    o1, o2, o3, o4 = orient(a, b, c), orient(a, b, d), orient(c, d, a), orient(c, d, b)
    return (o1 > 0) != (o2 > 0) and (o3 > 0) != (o4 > 0)


def yaw_of(vx, vz):
    return math.degrees(math.atan2(vx, vz))


# ---------------------------------------------------------------------------------------------
# Roads: straights and arcs, sampled every unit of length.


class Path:
    def __init__(self):
        self.points = [(0.0, 0.0)]
        self.yaws = [0.0]

    @property
    def length(self):
        return (len(self.points) - 1) * SAMPLE_STEP

    def straight(self, length):
        self._advance(length, 0.0)

    def turn(self, radius, degrees):
        self._advance(radius * math.radians(abs(degrees)), degrees)

    def _advance(self, length, degrees):
        steps = max(1, int(round(length / SAMPLE_STEP)))
        turn_per_step = degrees / steps
        sub = 20  # integrate each unit in small steps so arcs stay round
        x, z = self.points[-1]
        yaw = self.yaws[-1]
        for _ in range(steps):
            for _ in range(sub):
                fx, fz = forward(yaw + turn_per_step / (2 * sub))
                x += fx * SAMPLE_STEP / sub
                z += fz * SAMPLE_STEP / sub
                yaw += turn_per_step / sub
            self.points.append((x, z))
            self.yaws.append(yaw)

    def at(self, distance):
        i = max(0, min(len(self.points) - 1, int(round(distance / SAMPLE_STEP))))
        return self.points[i], self.yaws[i]

    def distance_to(self, p, skip=None, stride=1):
        """Nearest distance from p to the road, leaving out the stretch `skip` = (d0, d1)."""
        best = float("inf")
        last = len(self.points) - 1
        for i in range(0, last, stride):
            d = i * SAMPLE_STEP
            if skip and skip[0] <= d <= skip[1]:
                continue
            j = min(i + stride, last)
            best = min(best, point_segment_distance(p, self.points[i], self.points[j]))
        return best

    def crossings(self, a, b):
        return [i * SAMPLE_STEP for i in range(len(self.points) - 1)
                if segments_cross(a, b, self.points[i], self.points[i + 1])]


def draw_road(rng, target):
    """Straights and turns, never heading back towards the camera (world -z)."""
    path = Path()
    path.straight(rng.uniform(55, 70))
    yaw = 0
    while path.length < target - 70:
        options = [d for d in (-90, -45, 45, 90) if -90 <= yaw + d <= 90]
        delta = rng.choice(options)
        path.turn(rng.uniform(24, 40), delta)
        yaw += delta
        path.straight(min(rng.uniform(45, 110), max(45.0, target - 45 - path.length)))
    path.straight(max(45.0, target - path.length))
    return path


def road_folds_back(path):
    """Two stretches of road far apart along it but close in the city."""
    pts = path.points[::4]
    for i in range(len(pts)):
        for j in range(i + 1, len(pts)):
            if (j - i) * 4 * SAMPLE_STEP > 70 and dist(pts[i], pts[j]) < 32:
                return True
    return False


# ---------------------------------------------------------------------------------------------
# Level layout: lanes across the road, markers on it, the passenger beside the first marker.


class Layout:
    def __init__(self, index, seed):
        target, lanes, markers, halves = LEVELS[index]
        rng = random.Random(seed)
        self.index = index
        self.road = draw_road(rng, target)
        length = self.road.length
        self.lanes = []  # (start, end, crossing distance)
        self.markers = []  # distances along the road
        self.ok = not road_folds_back(self.road) and 300 <= length <= 900
        if not self.ok:
            return
        crossings = self._spread(rng, lanes, 60, length - 50, 50, [])
        markers_at = self._spread(rng, markers, 40, length - 35, 45, crossings)
        if crossings is None or markers_at is None:
            self.ok = False
            return
        for k, d in enumerate(sorted(crossings)):
            centre, yaw = self.road.at(d)
            rx, rz = right_of(yaw)
            sign = 1 if (k + index) % 2 == 0 else -1  # traffic alternates its direction
            a, b = rng.uniform(*halves), rng.uniform(*halves)
            start = (centre[0] - sign * rx * a, centre[1] - sign * rz * a)
            end = (centre[0] + sign * rx * b, centre[1] + sign * rz * b)
            self.lanes.append((start, end, d))
        self.markers = sorted(markers_at)
        first, yaw = self.road.at(self.markers[0])
        rx, rz = right_of(yaw)
        self.passenger = (first[0] + rx * PASSENGER_SIDE_OFFSET,
                          first[1] + rz * PASSENGER_SIDE_OFFSET)
        self.ok = self._valid()

    @staticmethod
    def _spread(rng, count, lo, hi, gap, avoid):
        """`count` distances in [lo, hi], `gap` apart and 30 from every distance in `avoid`."""
        for _ in range(400):
            picks = sorted(rng.uniform(lo, hi) for _ in range(count))
            if all(b - a >= gap for a, b in zip(picks, picks[1:])) and all(
                    abs(p - q) >= 30 for p in picks for q in avoid):
                return picks
        return None

    def _valid(self):
        for start, end, d in self.lanes:
            # Exactly one crossing, and no other stretch of road near the lane.
            if len(self.road.crossings(start, end)) != 1:
                return False
            for i in range(0, len(self.road.points), 2):
                if abs(i * SAMPLE_STEP - d) > 18:
                    p = self.road.points[i]
                    if point_segment_distance(p, start, end) < ROAD_WIDTH / 2 + LANE_WIDTH + 6:
                        return False
        for i, (s1, e1, _) in enumerate(self.lanes):
            for s2, e2, _ in self.lanes[i + 1:]:
                if segments_cross(s1, e1, s2, e2) or min(
                        point_segment_distance(s1, s2, e2), point_segment_distance(e1, s2, e2),
                        point_segment_distance(s2, s1, e1), point_segment_distance(e2, s1, e1)) < 10:
                    return False
        for m in self.markers:
            p, _ = self.road.at(m)
            if any(point_segment_distance(p, s, e) < 20 for s, e, _ in self.lanes):
                return False
        if any(point_segment_distance(self.passenger, s, e) < 10 for s, e, _ in self.lanes):
            return False
        first = self.markers[0]
        return self.road.distance_to(self.passenger, (first - 20, first + 20)) > 10


def layout_for(index):
    for attempt in range(500):
        layout = Layout(index, 7919 * (index + 1) + attempt)
        if layout.ok:
            return layout
    raise SystemExit("no valid layout for level %d" % index)


# ---------------------------------------------------------------------------------------------
# Node helpers.


def r2(v):
    v = round(v, 2)
    return 0.0 if v == 0 else v


def vec(*values):
    return [r2(v) for v in values]


def node(name, position=None, components=None, children=None, **extra):
    n = {"name": name}
    n.update(extra)
    if position is not None:
        n["position"] = vec(*position)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(shape, size, color, **extra):
    c = {"type": "MeshRenderer", "shape": shape, "size": vec(*size), "color": vec(*color)}
    c.update(extra)
    return c


def box(name, position, size, color, **extra):
    return node(name, position, [mesh("Box", size, color)], **extra)


def particles(seed, **fields):
    c = {"type": "ParticleEffect", "playOnAwake": False, "seed": seed}
    c.update(fields)
    return c


# ---------------------------------------------------------------------------------------------
# Levels.

BUILDING_COLOURS = [
    (0.85, 0.78, 0.66, 1), (0.72, 0.75, 0.8, 1), (0.9, 0.62, 0.5, 1), (0.62, 0.7, 0.62, 1),
    (0.95, 0.88, 0.7, 1), (0.6, 0.64, 0.75, 1), (0.8, 0.55, 0.55, 1), (0.7, 0.68, 0.6, 1),
]
PASSENGER_COLOURS = [
    (0.9, 0.3, 0.3, 1), (0.3, 0.5, 0.9, 1), (0.3, 0.75, 0.4, 1), (0.95, 0.7, 0.2, 1),
    (0.7, 0.35, 0.8, 1),
]


def road_knots(path):
    """A knot every 10 units; the spline derives smooth tangents between them."""
    step = int(10 / SAMPLE_STEP)
    idx = list(range(0, len(path.points), step))
    if idx[-1] != len(path.points) - 1:
        idx.append(len(path.points) - 1)
    return [vec(path.points[i][0], 0, path.points[i][1]) for i in idx]


def buildings(layout, rng):
    road = layout.road
    xs = [p[0] for p in road.points]
    zs = [p[1] for p in road.points]
    cell = 15.0
    keep_clear = [(s, e, LANE_WIDTH / 2 + 2) for s, e, _ in layout.lanes]
    end, _ = road.at(road.length)
    out = []
    x = math.floor((min(xs) - 36) / cell) * cell
    while x <= max(xs) + 36:
        z = math.floor((min(zs) - 36) / cell) * cell
        while z <= max(zs) + 36:
            c = (x + rng.uniform(-2, 2), z + rng.uniform(-2, 2))
            w, d, h = rng.uniform(6, 11), rng.uniform(6, 11), rng.uniform(5, 24)
            reach = math.hypot(w, d) / 2
            near_road = road.distance_to(c, stride=4)
            placed = rng.random() < 0.55
            if (placed and ROAD_WIDTH / 2 + reach + 2 < near_road < 34 and all(
                    point_segment_distance(c, s, e) > m + reach for s, e, m in keep_clear) and
                    dist(c, layout.passenger) > reach + 4 and dist(c, end) > reach + 10 and
                    point_segment_distance(c, (0, -APRON_LENGTH), (0, 0)) > ROAD_WIDTH / 2 + reach + 2):
                colour = rng.choice(BUILDING_COLOURS)
                out.append(node("Building%d" % len(out), (c[0], h / 2, c[1]),
                                [mesh("Box", (w, h, d), colour)],
                                rotation=vec(0, rng.choice((0, 0, 90, 15, -15)), 0)))
            z += cell
        x += cell
    return out, (min(xs), max(xs), min(zs), max(zs))


def marker(k, position, yaw):
    return node(
        "CheckPoint%d" % k, (position[0], MARKER_HEIGHT, position[1]),
        [
            {"type": "Collider", "isTrigger": True, "size": MARKER_SIZE},
            {"type": "TweenAnimation", "property": "LocalHeight", "value": [0, 0.5, 0],
             "relative": True, "duration": 0.8, "ease": "InOutSine", "loops": -1,
             "loopType": "Yoyo", "id": "ByDefaultMoving"},
            {"type": "TweenAnimation", "property": "LocalRotation", "value": [0, 360, 0],
             "duration": 2.5, "ease": "Linear", "loops": -1, "loopType": "Restart",
             "id": "ByDefaultMoving"},
        ],
        [
            node("Disc", (0, -1.1, 0), [mesh("Cylinder", (3.2, 0.15, 3.2), (1, 0.8, 0.1, 1))]),
            node("Pin", (0, 0, 0), [mesh("Box", (0.5, 1.6, 0.5), (1, 0.9, 0.2, 1))]),
            node("Head", (0, 1.1, 0), [mesh("Sphere", (1.1, 1.1, 1.1), (1, 0.55, 0.1, 1))]),
        ],
        tag="CheckPointToPick", rotation=vec(0, yaw, 0))


def passenger(index, position, towards):
    colour = PASSENGER_COLOURS[index % len(PASSENGER_COLOURS)]
    return node(
        "Passenger0", (position[0], 0, position[1]),
        [
            {"type": "Passenger", "moveSpeed": 8},
            {"type": "AnimationController", "parameters": [{"name": "Walk", "type": "Bool"}],
             "states": [{"name": "Walk", "when": "Walk"}], "defaultState": "Idle"},
        ],
        [
            node("Legs", (0, 0.45, 0), [mesh("Cylinder", (0.5, 0.9, 0.4), (0.2, 0.22, 0.3, 1))]),
            node("Torso", (0, 1.3, 0), [mesh("Box", (0.7, 0.8, 0.4), colour)]),
            node("Head", (0, 1.95, 0), [mesh("Sphere", (0.45, 0.45, 0.45), (0.95, 0.8, 0.65, 1))]),
        ],
        active=False,
        rotation=vec(0, yaw_of(towards[0] - position[0], towards[1] - position[1]), 0))


def finish(path):
    end, yaw = path.at(path.length)
    half = ROAD_WIDTH / 2 + 1
    return node(
        "Finish", (end[0], 0, end[1]), None,
        [
            box("PostLeft", (-half, 3, 0), (0.6, 6, 0.6), (0.9, 0.9, 0.9, 1)),
            box("PostRight", (half, 3, 0), (0.6, 6, 0.6), (0.9, 0.9, 0.9, 1)),
            box("Banner", (0, 6.2, 0), (2 * half + 0.6, 1.4, 0.3), (0.1, 0.6, 0.2, 1)),
            node("Line", (0, 0.03, 0), [mesh("Plane", (ROAD_WIDTH, 1, 1.5), (1, 1, 1, 1))]),
        ],
        rotation=vec(0, yaw, 0))


def level(index):
    layout = layout_for(index)
    road = layout.road
    rng = random.Random(104729 + index)
    city, (x0, x1, z0, z1) = buildings(layout, rng)
    lanes = []
    for k, (start, end, _) in enumerate(layout.lanes):
        path = "Traffic/Lane%d" % k
        lanes.append(node("Lane%d" % k, None, [
            {"type": "SplineContainer",
             "spline": {"closed": False, "knots": [vec(start[0], 0, start[1]),
                                                   vec(end[0], 0, end[1])]}},
            {"type": "MeshRenderer", "shape": "Ribbon", "spline": path, "width": LANE_WIDTH,
             "elevation": 0.02, "color": [0.3, 0.3, 0.34, 1], "ribbonStep": 2,
             "edgeMarkingColor": [1, 1, 1, 1], "markingWidth": 0.25},
        ]))
    markers = []
    for k, d in enumerate(layout.markers):
        p, yaw = road.at(d)
        markers.append(marker(k, p, yaw))
    first, _ = road.at(layout.markers[0])
    ground_size = (x1 - x0 + 120, 1, z1 - z0 + 120)
    children = [
        node("Ground", ((x0 + x1) / 2, -0.02, (z0 + z1) / 2),
             [mesh("Plane", ground_size, (0.42, 0.62, 0.35, 1))]),
        node("Road", None, [
            {"type": "SplineContainer", "spline": {"closed": False, "knots": road_knots(road)}},
            {"type": "MeshRenderer", "shape": "Ribbon", "spline": "Road", "width": ROAD_WIDTH,
             "color": [0.22, 0.22, 0.25, 1], "ribbonStep": 1, "edgeMarkingColor": [1, 1, 1, 1],
             "centerMarkingColor": [1, 0.85, 0.2, 1], "centerDashLength": 3},
        ]),
        node("StartApron", (0, 0, -APRON_LENGTH / 2),
             [mesh("Plane", (ROAD_WIDTH, 1, APRON_LENGTH), (0.22, 0.22, 0.25, 1))]),
        node("CarMount", None, [
            {"type": "SplineAnimator", "container": "Road", "method": "Time",
             "duration": r2(road.length / FULL_SPEED), "loopMode": "Once", "playOnAwake": False,
             "alignment": "Tangent", "upAxis": "World"},
        ]),
        node("Passengers", None, None, [passenger(index, layout.passenger, first)]),
        node("Traffic", None, None, lanes),
        *markers,
        finish(road),
        node("City", None, None, city),
    ]
    return node("Level%d" % index, None, [{
        "type": "Level", "roadAnimator": "CarMount", "levelIndex": index, "car": "CarMount",
        "pickAndDropCustomersParent": "Passengers", "aiCarsParent": "Traffic",
    }], children)


# ---------------------------------------------------------------------------------------------
# Player cars: a trigger volume on the root, wheels, a smoke trail and the three one-shot effects.

CARS = [
    # name, body colour, cabin colour, body (w, h, l), cabin (w, h, l, z offset), wheel radius, extra
    ("Hatchback", (0.85, 0.15, 0.15, 1), (0.25, 0.3, 0.35, 1), (1.9, 0.8, 3.8), (1.7, 0.7, 2.0, -0.3),
     0.38, None),
    ("Taxi", (0.98, 0.78, 0.1, 1), (0.2, 0.2, 0.22, 1), (1.95, 0.8, 4.2), (1.75, 0.7, 2.2, -0.2),
     0.38, "roof_sign"),
    ("Sport", (0.1, 0.35, 0.9, 1), (0.12, 0.12, 0.15, 1), (2.0, 0.6, 4.3), (1.6, 0.5, 1.8, -0.4),
     0.36, "spoiler"),
    ("Pickup", (0.2, 0.6, 0.3, 1), (0.15, 0.25, 0.2, 1), (2.05, 0.9, 4.6), (1.85, 0.8, 1.7, 0.6),
     0.45, "bed"),
    ("Jeep", (0.95, 0.5, 0.1, 1), (0.3, 0.25, 0.2, 1), (2.0, 1.0, 3.9), (1.9, 0.9, 2.3, -0.3),
     0.5, "bull_bar"),
    ("Limo", (0.08, 0.08, 0.1, 1), (0.5, 0.5, 0.55, 1), (2.0, 0.75, 5.4), (1.8, 0.65, 3.4, -0.2),
     0.38, None),
]


def wheel_nodes(w, l, radius, colour=(0.1, 0.1, 0.1, 1)):
    wheels = []
    for name, sx, sz in (("FrontLeft", -1, 1), ("FrontRight", 1, 1), ("RearLeft", -1, -1),
                         ("RearRight", 1, -1)):
        wheels.append(node(name, (sx * (w / 2 - 0.05), radius, sz * (l / 2 - radius - 0.35)), None, [
            node("Tyre", None, [mesh("Cylinder", (2 * radius, 0.35, 2 * radius), colour)],
                 rotation=[0, 0, 90]),
            box("Spoke", (sx * 0.02, 0, 0), (0.36, 1.4 * radius, 0.16), (0.75, 0.75, 0.78, 1)),
        ]))
    return wheels


def car_extra(kind, body, cabin, colour):
    w, h, l = body
    top = h + cabin[1]
    if kind == "roof_sign":
        return [box("RoofSign", (0, top + 0.2, cabin[3]), (0.9, 0.3, 0.4), (1, 1, 0.9, 1))]
    if kind == "spoiler":
        return [box("Spoiler", (0, h + 0.35, -l / 2 + 0.25), (w - 0.1, 0.08, 0.5), colour),
                box("SpoilerStand", (0, h + 0.15, -l / 2 + 0.25), (0.2, 0.3, 0.2), colour)]
    if kind == "bed":
        return [box("Tailgate", (0, h + 0.2, -l / 2 + 0.05), (w, 0.4, 0.1), colour)]
    if kind == "bull_bar":
        return [box("BullBar", (0, 0.8, l / 2 + 0.1), (w - 0.2, 0.5, 0.12), (0.2, 0.2, 0.2, 1)),
                box("SpareWheel", (0, 0.95, -l / 2 - 0.15), (0.9, 0.9, 0.25), (0.1, 0.1, 0.1, 1))]
    return []


def car(index):
    name, colour, cabin_colour, body, cabin, radius, extra = CARS[index]
    w, h, l = body
    lift = radius * 0.9
    seed = 100 * (index + 1)
    smoke = dict(loop=True, duration=1, emissionRate=24, maxParticles=60, startLifetime=0.8,
                 startSpeed=1.5, startSize=0.3, endSize=1.1, startColor=[0.85, 0.85, 0.85, 0.6],
                 endColor=[0.95, 0.95, 0.95, 0], spreadAngle=15, gravity=-0.6)
    effects = [
        node("SmokeTrail", (0, 0.35, -l / 2 - 0.1), None, [
            node("SmokeLeft", (-w / 4, 0, 0), [particles(seed + 1, **smoke)], rotation=[-75, 0, 0]),
            node("SmokeRight", (w / 4, 0, 0), [particles(seed + 2, **smoke)], rotation=[-75, 0, 0]),
        ]),
        node("CheckpointBurst", (0, 1.6, 0), [particles(
            seed + 3, loop=False, duration=0.4, emissionRate=0, burstCount=40, maxParticles=60,
            startLifetime=0.8, startSpeed=6, startSize=0.3, endSize=0.05,
            startColor=[1, 0.85, 0.2, 1], endColor=[1, 0.95, 0.5, 0], spreadAngle=70, gravity=8)]),
        node("Blast", (0, 0.8, l / 2), [particles(
            seed + 4, loop=False, duration=0.3, emissionRate=0, burstCount=60, maxParticles=80,
            startLifetime=0.6, startSpeed=7, startSize=0.6, endSize=0.1,
            startColor=[1, 0.6, 0.1, 1], endColor=[1, 0.2, 0, 0], spreadAngle=85, gravity=2)], [
            node("Smoke", None, [particles(
                seed + 5, loop=False, duration=0.5, emissionRate=0, burstCount=25, maxParticles=30,
                startLifetime=1.6, startSpeed=2, startSize=0.8, endSize=2.4,
                startColor=[0.25, 0.25, 0.25, 0.8], endColor=[0.4, 0.4, 0.4, 0], spreadAngle=60,
                gravity=-1)]),
            node("Debris", None, [particles(
                seed + 6, loop=False, duration=0.2, emissionRate=0, burstCount=20, maxParticles=20,
                startLifetime=1.0, startSpeed=9, startSize=0.15, endSize=0.15,
                startColor=[0.15, 0.15, 0.15, 1], endColor=[0.15, 0.15, 0.15, 0], spreadAngle=80,
                gravity=14)]),
        ]),
        node("WinMoney", (0, 2.0, 0), [particles(
            seed + 7, loop=False, duration=0.6, emissionRate=30, burstCount=30, maxParticles=80,
            startLifetime=1.5, startSpeed=7, startSize=0.45, endSize=0.35,
            startColor=[0.3, 0.85, 0.35, 1], endColor=[0.3, 0.85, 0.35, 0], spreadAngle=40,
            gravity=6)], [
            node("Coins", None, [particles(
                seed + 8, loop=False, duration=0.6, emissionRate=20, burstCount=20,
                maxParticles=60, startLifetime=1.3, startSpeed=6, startSize=0.3, endSize=0.3,
                startColor=[1, 0.8, 0.15, 1], endColor=[1, 0.8, 0.15, 0], spreadAngle=35,
                gravity=8)]),
        ]),
    ]
    model = [
        box("Chassis", (0, lift + h / 2, 0), body, colour),
        box("Cabin", (0, lift + h + cabin[1] / 2, cabin[3]), cabin[:3], cabin_colour),
        box("HeadlightLeft", (-w / 2 + 0.35, lift + h * 0.6, l / 2 + 0.01), (0.4, 0.2, 0.05),
            (1, 1, 0.85, 1)),
        box("HeadlightRight", (w / 2 - 0.35, lift + h * 0.6, l / 2 + 0.01), (0.4, 0.2, 0.05),
            (1, 1, 0.85, 1)),
        *[dict(n, position=vec(n["position"][0], n["position"][1] + lift, n["position"][2]))
          for n in car_extra(extra, body, cabin, colour)],
    ]
    wheels = ["Wheels/FrontLeft", "Wheels/FrontRight", "Wheels/RearLeft", "Wheels/RearRight"]
    height = lift + h + cabin[1]
    return node("Car%d" % index, None, [
        {"type": "Player", "checkpointParticle": "Effects/CheckpointBurst",
         "smokeTrailParticle": "Effects/SmokeTrail", "blastParticle": "Effects/Blast",
         "winMoneyParticle": "Effects/WinMoney", "allWheels": wheels,
         "wheelRotationSpeedFactor": 360},
        {"type": "Collider", "isTrigger": True, "center": vec(0, height / 2, 0),
         "size": vec(w + 0.1, height, l + 0.1)},
    ], [
        node("Model", None, None, model),
        node("Wheels", None, None, wheel_nodes(w, l, radius)),
        node("Effects", None, None, effects),
    ])


# ---------------------------------------------------------------------------------------------
# Traffic: the root follows its lane; the tagged child is the volume the player car hits, and it
# carries the whole model, so hiding it after a revive hides the car.

TRAFFIC = [
    # name, body colour, body (w, h, l), cabin (w, h, l, z offset), wheel radius
    ("Sedan", (0.55, 0.6, 0.7, 1), (1.9, 0.8, 4.2), (1.7, 0.7, 2.2, -0.2), 0.38),
    ("Van", (0.92, 0.92, 0.9, 1), (2.1, 1.9, 4.8), (2.0, 0.3, 1.0, 1.7), 0.42),
    ("Truck", (0.75, 0.25, 0.2, 1), (2.4, 2.4, 7.0), (2.3, 0.6, 1.8, 2.4), 0.5),
    ("Bus", (0.2, 0.45, 0.75, 1), (2.5, 2.6, 9.0), (2.4, 0.2, 8.0, 0), 0.5),
]


def traffic(spec):
    name, colour, body, cabin, radius = spec
    w, h, l = body
    lift = radius * 0.9
    height = lift + h + cabin[1]
    wheels = ["Body/Wheels/" + n for n in ("FrontLeft", "FrontRight", "RearLeft", "RearRight")]
    return node(name, None, [
        {"type": "SplineAnimator", "method": "Time", "loopMode": "Loop", "playOnAwake": False,
         "alignment": "Tangent", "upAxis": "World"},
        {"type": "SimpleWheelRotation", "wheels": wheels, "rotationSpeed": 400},
    ], [
        node("Body", None, [
            {"type": "Collider", "center": vec(0, height / 2, 0), "size": vec(w, height, l)},
        ], [
            box("Chassis", (0, lift + h / 2, 0), body, colour),
            box("Cabin", (0, lift + h + cabin[1] / 2, cabin[3]), cabin[:3],
                (0.2, 0.25, 0.3, 1)),
            node("Wheels", None, None, wheel_nodes(w, l, radius)),
        ], tag="HurdleCar"),
    ])


# ---------------------------------------------------------------------------------------------
# Output: two-space JSON with short lists (vectors, knots) on one line.


def flat(value):
    """The value on one line."""
    if isinstance(value, dict):
        return "{" + ", ".join("%s: %s" % (json.dumps(k), flat(v)) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(flat(v) for v in value) + "]"
    if isinstance(value, float):
        return json.dumps(int(value)) if value == int(value) and abs(value) < 1e9 else repr(value)
    return json.dumps(value)


def dump(value, indent=0):
    pad = "  " * indent
    one_line = flat(value)
    if not isinstance(value, (dict, list)) or len(one_line) + len(pad) <= 100 or (
            isinstance(value, list) and all(not isinstance(v, (dict, list)) for v in value)):
        return one_line
    if isinstance(value, dict):
        inner = ",\n".join("%s  %s: %s" % (pad, json.dumps(k), dump(v, indent + 1))
                           for k, v in value.items())
        return "{\n" + inner + "\n" + pad + "}"
    return "[\n" + ",\n".join(pad + "  " + dump(v, indent + 1) for v in value) + "\n" + pad + "]"


def templates():
    for i in range(len(LEVELS)):
        yield "Levels/Level%d" % i, level(i)
    for i in range(len(CARS)):
        yield "Cars/Car%d" % i, car(i)
    for spec in TRAFFIC:
        yield "Traffic/" + spec[0], traffic(spec)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    root = args[0] if args else os.path.join(here, "..", "assets")
    stale = []
    for relative, value in templates():
        path = os.path.join(root, "Resources", relative + ".json")
        text = dump(value) + "\n"
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() == text:
                        continue
            except OSError:
                pass
            stale.append(relative)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    for relative in stale:
        print("%s differs from what tools/make_content.py writes" % relative)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
