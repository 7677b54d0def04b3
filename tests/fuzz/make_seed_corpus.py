#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target from the golden fixtures in tests/data.

Targets with several readers take a first byte that chooses the reader; the seeds carry it.
Run from anywhere: python3 tests/fuzz/make_seed_corpus.py
"""
import hashlib
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "data"
CORPUS = ROOT / "tests" / "fuzz" / "corpus"


def load(name):
    return json.loads((DATA / name).read_text(encoding="utf-8"))


def text(value):
    return json.dumps(value, ensure_ascii=False).encode("utf-8")


def write(target, payload, selector=None):
    blob = (bytes([selector]) if selector is not None else b"") + payload
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / ("seed-" + hashlib.sha1(blob).hexdigest()[:16])).write_bytes(blob)


course = load("course/course-details.json")["data"]
klass = load("class/class-details.json")["data"]
quizd = load("quiz/quiz-details.json")["data"]

for c in (course, klass, quizd):
    write("fuzz_course", text(c))

cls = klass["class"]
write("fuzz_class", text(cls), 0)
write("fuzz_class", text(cls["zoom_meetings"][0]), 1)
write("fuzz_class", text(cls["bbb_meetings"][0]), 2)
for m in cls["jitsi_meetings"]:
    write("fuzz_class", text(m), 3)
my_classes = load("lists/my-classes.json")["data"]
for m in my_classes:
    write("fuzz_class", text(m), 4)
write("fuzz_class", text(my_classes), 5)

write("fuzz_quiz", (DATA / "quiz/quiz-start.json").read_bytes(), 0)
write("fuzz_quiz", (DATA / "quiz/quiz-result-preview.json").read_bytes(), 1)
write("fuzz_quiz", (DATA / "quiz/my-quiz-results.json").read_bytes(), 2)
write("fuzz_quiz", text(quizd["quiz"]), 3)
write("fuzz_quiz", text(course["lessons"][5]["quiz"][0]), 3)
write("fuzz_quiz", text(quizd["quiz"]["assign"][0]), 4)
for m in load("lists/my-quizzes.json")["data"]:
    write("fuzz_quiz", text(m), 5)
for m in load("lists/my-courses.json")["data"]:
    write("fuzz_quiz", text(m), 6)
write("fuzz_quiz", text(load("lists/my-quizzes.json")["data"]), 7)

write("fuzz_lists", text(load("lists/top-categories.json")["data"]), 0)
write("fuzz_lists", (DATA / "cart/paytm-token.json").read_bytes(), 1)
write("fuzz_lists", (DATA / "cart/stripe-intent.json").read_bytes(), 1)
write("fuzz_lists", text([{"id": 1, "name": "Programming", "courseCount": 4}, {"id": None, "name": "x"}]), 2)
write("fuzz_lists", text([{"id": 1, "title": "Beginner", "courseCount": 2}]), 3)
write("fuzz_lists", text(load("lists/languages.json")["data"]), 4)
write("fuzz_lists", text([{"id": 12, "title": "Python", "image": "a.png", "price": 2500, "discount_price": 1999.5,
                          "assigned_instructor": "Sara", "thumbnail": None, "purchase_price": 0, "quiz_id": None}]), 5)
write("fuzz_lists", text(load("cart/countries.json")["data"]), 6)
write("fuzz_lists", text(load("cart/payment-gateways.json")["data"]), 7)
for e in load("cart/cart-list.json")["data"]:
    write("fuzz_lists", text(e), 8)
for a in load("cart/billing-address.json")["data"]:
    write("fuzz_lists", text(a), 9)
write("fuzz_lists", text(load("settings/settings.json")), 10)
write("fuzz_lists", text(load("user/user.json")["data"]), 11)
write("fuzz_lists", text(load("settings/get-lang.json")["data"]), 12)
write("fuzz_lists", text(load("cart/paytm-token.json")), 13)
write("fuzz_lists", text(load("cart/stripe-intent.json")), 14)
write("fuzz_lists", text(load("cart/cart-list.json")["data"]), 15)

# The answer envelope (first byte odd: with the translation table inside) and the start-up files.
for name in ("settings/get-lang.json", "settings/settings.json", "lists/languages.json"):
    write("fuzz_answers", (DATA / name).read_bytes(), 1)
write("fuzz_answers", text({"success": False, "message": "THE EMAIL HAS ALREADY BEEN TAKEN.", "data": None}), 0)
write("fuzz_answers", b"<html><body>Server Error</body></html>", 0)
write("fuzz_answers", text({"success": True, "data": {"code": "ar", "rtl": "1", "lang": []}}), 1)
write("fuzz_settings", text({"server_origin": "https://lms.example.com", "api_key": "ABCDEFGHIJ"}), 0)
write("fuzz_settings", text({"server_origin": "http://127.0.0.1:8000", "api_key": "VELLORADEV", "app_data_dir": "/tmp/v"}), 0)
write("fuzz_settings", text({"server_origin": 5}), 0)
write("fuzz_settings", text({"isDarkMode": True, "selectedVideoPlayer": "مشغل 2"}), 1)
write("fuzz_settings", b'{"isDarkMode": ', 1)
