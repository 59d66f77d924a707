"""Long evaluations end on a signal through the core's cancellation points; threads draw at once."""

import signal
import threading

import pytest

import axosurf

# Two billion products for every sample: a drawing that would take days.
ENDLESS_POWER = "r+1.0000000000000002^2147483647"


@pytest.fixture
def alarm_raises_keyboard_interrupt():
    """SIGALRM raises KeyboardInterrupt, as Ctrl-C does; the timer is stopped afterwards."""
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    yield lambda seconds: signal.setitimer(signal.ITIMER_REAL, seconds)
    signal.setitimer(signal.ITIMER_REAL, 0)
    signal.signal(signal.SIGALRM, previous)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: axosurf.Scene([axosurf.Surface(x=ENDLESS_POWER)]).png(), id="png"),
        pytest.param(lambda: axosurf.Scene([axosurf.Surface(x=ENDLESS_POWER)], hidden=True).svg(), id="svg-grid"),
        pytest.param(lambda: axosurf.Surface(x=ENDLESS_POWER).grid(), id="grid"),
        pytest.param(lambda: axosurf.Scene([axosurf.Surface(), axosurf.Surface(x=ENDLESS_POWER, fill="z")]).png(),
                     id="filled"),
    ],
)
def test_signal_ends_a_long_evaluation(call, alarm_raises_keyboard_interrupt):
    alarm_raises_keyboard_interrupt(0.3)
    with pytest.raises(KeyboardInterrupt):
        call()
    # The interpreter and the module go on as before.
    assert axosurf.Scene(size=(32, 32)).png().startswith(b"\x89PNG")


def test_a_signal_whose_handler_returns_lets_the_drawing_finish():
    previous = signal.signal(signal.SIGALRM, lambda *_: None)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.01, 0.01)
        picture = axosurf.Scene([axosurf.Surface(curves=400)], hidden=True).png()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert picture == axosurf.Scene([axosurf.Surface(curves=400)], hidden=True).png()


def test_two_threads_draw_two_scenes_at_once():
    scenes = [
        axosurf.Scene([axosurf.Surface(curves=300)], hidden=True, fit=True),
        axosurf.Scene([axosurf.Surface(fill="z", curves=120)], alfa=60, shading="smooth"),
    ]
    expected = [scene.png() for scene in scenes]
    results = [[] for _ in scenes]
    start = threading.Barrier(len(scenes))

    def draw(k):
        start.wait()
        for _ in range(3):
            results[k].append(scenes[k].png())

    threads = [threading.Thread(target=draw, args=(k,)) for k in range(len(scenes))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [[picture] * 3 for picture in expected]


def test_interact_redraws_as_a_slider_moves():
    widgets = pytest.importorskip("ipywidgets")
    box = axosurf.interact(axosurf.Scene(size=(120, 80)))
    sliders = box.children[0].children
    image = box.children[1]
    assert isinstance(image, widgets.Image)
    assert image.value == axosurf.Scene(size=(120, 80)).png()
    sliders[0].value = 75
    assert box.scene["alfa"] == "75.0"
    assert image.value == axosurf.Scene(size=(120, 80), alfa=75).png()
