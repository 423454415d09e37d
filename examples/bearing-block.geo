algebraic3d
# A steel bearing block with a bronze bush: two materials, rounded ends, slots and ribs.

# The foot is a bar between two half discs, and so is each slot in it.
solid outline = orthobrick(-3, -1.2, -1; 3, 1.2, 1)
             or multitranslate(6, 0, 0; 1; cylinder(-3, 0, 0; -3, 0, 0.6; 1.2));
solid slot = orthobrick(2.9, -0.3, -1; 3.4, 0.3, 1)
          or multitranslate(0.5, 0, 0; 1; cylinder(2.9, 0, 0; 2.9, 0, 0.6; 0.3));
solid foot = outline and plane(0, 0, 0; 0, 0, -1) and plane(0, 0, 0.6; 0, 0, 1)
         and not multitranslate(-6.3, 0, 0; 1; slot);

solid width = plane(0, -0.8, 0; 0, -1, 0) and plane(0, 0.8, 0; 0, 1, 0);
solid housing = (orthobrick(-1.4, -2, 0.3; 1.4, 2, 2.2) or cylinder(0, -0.8, 2.2; 0, 0.8, 2.2; 1.4))
            and width;
solid ribs = orthobrick(-3, -0.2, 0.3; 3, 0.2, 2)
         and plane(2.3, 0, 0.6; 1.3, 0, 0.9) and plane(-2.3, 0, 0.6; -1.3, 0, 0.9);
solid nipple = cone(0, 0, 3.3; 0.4; 0, 0, 4; 0.28) and plane(0, 0, 3.3; 0, 0, -1) and plane(0, 0, 4; 0, 0, 1);

solid seat = cylinder(0, -0.8, 2.2; 0, 0.8, 2.2; 0.95);
solid shaft = cylinder(0, -0.8, 2.2; 0, 0.8, 2.2; 0.7);

solid block = (foot or housing or ribs or nipple) and not seat -maxh=0.35;
solid bush = seat and not shaft and width -maxh=0.25;

tlo block -col=[0.55, 0.62, 0.72];
tlo bush -col=[0.85, 0.6, 0.25];
