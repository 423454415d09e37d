algebraic3d
# A die: a cube whose corners a sphere takes off, with 21 pips.

solid pip = sphere(0, 0, 0; 0.22);
solid one = translate(0, 0, 1.08; pip);
solid two = multitranslate(0, 0.9, 0.9; 1; translate(1.08, -0.45, -0.45; pip));
solid three = multitranslate(0.45, 0, 0.45; 2; translate(-0.45, -1.08, -0.45; pip));
solid four = multitranslate(0.9, 0, 0; 1; multitranslate(0, 0, 0.9; 1; translate(-0.45, 1.08, -0.45; pip)));
solid five = multitranslate(0, 0.9, 0; 1; multitranslate(0, 0, 0.9; 1; translate(-1.08, -0.45, -0.45; pip)))
          or translate(-1.08, 0, 0; pip);
solid six = multitranslate(0.8, 0, 0; 1; multitranslate(0, 0.5, 0; 2; translate(-0.4, -0.5, -1.08; pip)));

solid die = orthobrick(-1, -1, -1; 1, 1, 1) and sphere(0, 0, 0; 1.5)
        and not (one or two or three or four or five or six) -maxh=0.2;

tlo die -col=[0.85, 0.15, 0.15];
