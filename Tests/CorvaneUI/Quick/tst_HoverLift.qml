import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "HoverLift"

    Component {
        id: liftComponent
        HoverLift {
            width: 160
            height: 80
            Rectangle { anchors.fill: parent; color: "white" }
        }
    }

    // The layer's shadow, made beside the content it is the effect of.
    function shadowOf(lift) {
        for (let i = 0; i < lift.children.length; ++i) {
            if (lift.children[i].shadowRadius !== undefined) return lift.children[i]
        }
        return null
    }

    // While the lift springs in and out the shadow keeps one blur (the blur builds a shader for
    // every radius it is given) and fades in and out with the lift.
    function test_shadowKeepsOneBlurWhileItSprings() {
        const lift = createTemporaryObject(liftComponent, this)
        const blurs = new Set()
        const alphas = []
        for (const target of [1, 0]) {
            lift.strength = target
            for (let frame = 0; frame < 40 && (frame < 2 || lift.strength !== target); ++frame) {
                wait(16)
                const shadow = shadowOf(lift)
                if (!shadow) continue
                blurs.add(shadow.radius + "/" + shadow.samples)
                alphas.push(shadow.color.a)
            }
        }
        verify(alphas.length > 3, "the shadow showed in " + alphas.length + " frames")
        compare(Array.from(blurs), [Metrics.shadowBlur(Metrics.hoverShadowRadius(lift.lift)).radius + "/"
                                    + Metrics.shadowBlur(Metrics.hoverShadowRadius(lift.lift)).samples])
        verify(Math.max(...alphas) > 0.2 && Math.min(...alphas) < 0.2, "alpha " + alphas)
    }
}
